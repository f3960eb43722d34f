/*
 * Runs each body on its own thread and tracks it by a list entry. The thread marks its entry done
 * and signals as its last step; a later launch or joinAll then joins and removes it. Waiting on
 * these flags rather than on the threads is what gives joinAll its deadline.
 */
#include "core/thread_launcher.h"

#include <exception>
#include <iostream>

#include "core/stop.h"

void runThreadBody(const std::string& name, std::stop_token token,
                   const std::function<void()>& body) {
    StopScope scope(std::move(token));
    try {
        body();
    } catch (const Stopped&) {
        // The normal end of a stopped thread.
    } catch (const std::exception& e) {
        std::cerr << "thread " << name << " ended by an error: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "thread " << name << " ended by an unknown error\n";
    }
}

RealThreadLauncher::~RealThreadLauncher() {
    std::lock_guard lock(mutex_);
    for (auto& e : threads_) {
        // Destroying a std::thread that is still joinable would terminate the process.
        if (e.thread.joinable()) e.thread.detach();
    }
}

void RealThreadLauncher::launch(std::string name, std::stop_token token,
                                std::function<void()> body) {
    // Held until the thread object is stored, so even a body that ends at once cannot mark its
    // entry done before then.
    std::lock_guard lock(mutex_);
    reapLocked();
    auto& entry = threads_.emplace_back();
    // The thread keeps this pointer; list elements stay in place while others are added or erased.
    Entry* self = &entry;
    try {
        entry.thread = std::thread(
            [this, self, name = std::move(name), token = std::move(token), body = std::move(body)] {
                runThreadBody(name, token, body);
                std::lock_guard done(mutex_);
                self->done = true;
                changed_.notify_all();
            });
    } catch (...) {
        // No thread: no entry either, or joinAll would wait for it in vain.
        threads_.pop_back();
        throw;
    }
}

// The caller must hold mutex_. The join is brief: done is set under that mutex, so a thread seen
// as done has already released it and is returning.
void RealThreadLauncher::reapLocked() {
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (it->done) {
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

bool RealThreadLauncher::joinAll(std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    // The wait releases the mutex, which ending threads need to set their flags.
    const bool all = changed_.wait_for(lock, deadline, [this] {
        for (auto& e : threads_)
            if (!e.done) return false;
        return true;
    });
    reapLocked();
    return all;
}

int RealThreadLauncher::running() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& e : threads_)
        if (!e.done) ++n;
    return n;
}
