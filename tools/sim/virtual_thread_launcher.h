#pragma once

#include "core/thread_launcher.h"

class VirtualScheduler;

// Starts the automation threads as simulated threads of a scheduler, so that
// code that launches the worker and monitor threads runs in virtual time.
class VirtualThreadLauncher : public ThreadLauncher {
public:
    explicit VirtualThreadLauncher(VirtualScheduler& scheduler);

    void launch(std::string name, std::stop_token token, std::function<void()> body) override;

private:
    VirtualScheduler& scheduler_;
};
