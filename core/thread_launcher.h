#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

// Starts the automation threads. The body runs with the given stop token
// installed (StopScope); Stopped thrown by the body ends the thread quietly.
// The scene simulator has a launcher of its own that runs the threads one at
// a time in virtual time.
class ThreadLauncher {
public:
    virtual ~ThreadLauncher() = default;
    // May throw when the thread cannot be started.
    virtual void launch(std::string name, std::stop_token token, std::function<void()> body) = 0;
};

// Real threads. They run detached from their starter; at program exit
// joinAll waits for the ones still running, up to a deadline.
class RealThreadLauncher : public ThreadLauncher {
public:
    RealThreadLauncher() = default;
    ~RealThreadLauncher() override;
    RealThreadLauncher(const RealThreadLauncher&) = delete;
    RealThreadLauncher& operator=(const RealThreadLauncher&) = delete;

    // Throws std::system_error when the system cannot start another thread;
    // nothing is then left to wait for.
    void launch(std::string name, std::stop_token token, std::function<void()> body) override;

    // Waits until every launched thread has ended or the deadline has passed;
    // true when all have ended. A false result leaves threads running that
    // still use this launcher: the caller then ends the process at once
    // (std::_Exit) rather than destroying it.
    bool joinAll(std::chrono::milliseconds deadline);

    // Number of launched threads that have not ended yet.
    int running() const;

private:
    struct Entry {
        std::thread thread;
        bool done = false;
    };
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::list<Entry> threads_;
    void reapLocked();
};

// Runs a thread body: installs the token, ends quietly on Stopped, and reports
// any other escaping error on stderr instead of ending the process.
void runThreadBody(const std::string& name, std::stop_token token,
                   const std::function<void()>& body);
