#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/notification_planner.h"

// Sends notifications to the address the user set ("配置/通知网址") as an
// HTTP POST of a JSON object, on a thread of its own: a slow or dead server
// holds neither a mode nor the window. Each request has a short time-out, no
// redirect is followed, and only http and https addresses are used. A full
// queue drops the oldest notification; ending the poster aborts a request
// under way at once.
//
// The address may carry the user's token: it is never passed to the result
// callback, only its redacted form (scheme, host and port).
class NotificationPoster {
public:
    static constexpr long kTimeoutMs = 5000;
    static constexpr std::size_t kMaxQueued = 32;

    struct Result {
        std::string event;
        bool ok = false;
        std::string error;  // what went wrong, without the address
    };
    // Called on the poster's thread after each request.
    using ResultCallback = std::function<void(const Result&)>;

    explicit NotificationPoster(ResultCallback onResult);
    ~NotificationPoster();
    NotificationPoster(const NotificationPoster&) = delete;
    NotificationPoster& operator=(const NotificationPoster&) = delete;

    // Queues one POST; returns at once.
    void post(const std::string& address, const Notification& notification,
              const std::string& figures);

    // The JSON object sent for a notification.
    static std::string body(const Notification& notification, const std::string& figures);
    // "https://example.org:8443/…": what may be shown of an address.
    static std::string redacted(const std::string& address);
    // Whether an address is one the poster sends to (http or https, with a host).
    static bool usable(const std::string& address);

private:
    struct Job {
        std::string address;
        std::string event;
        std::string body;
    };
    void loop(std::stop_token stop);
    Result send(const Job& job, const std::stop_token& stop);

    ResultCallback onResult_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> jobs_;
    std::jthread thread_;
};
