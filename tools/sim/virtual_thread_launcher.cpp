/*
 * Passes each launch straight to the scheduler, moving the arguments along; the scheduler is held
 * by reference and must outlive this object.
 */
#include "tools/sim/virtual_thread_launcher.h"

#include "tools/sim/virtual_scheduler.h"

VirtualThreadLauncher::VirtualThreadLauncher(VirtualScheduler& scheduler) : scheduler_(scheduler) {}

void VirtualThreadLauncher::launch(std::string name, std::stop_token token,
                                   std::function<void()> body) {
    scheduler_.launch(std::move(name), std::move(token), std::move(body));
}
