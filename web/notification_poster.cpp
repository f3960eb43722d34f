#include "web/notification_poster.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>

namespace {
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// Aborts the transfer once the poster is being ended.
int abortWhenStopped(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

NotificationPoster::NotificationPoster(ResultCallback onResult)
    : onResult_(std::move(onResult)), thread_([this](std::stop_token stop) { loop(stop); }) {}

NotificationPoster::~NotificationPoster() {
    thread_.request_stop();
    wake_.notify_all();
}

std::string NotificationPoster::body(const Notification& notification, const std::string& figures) {
    const nlohmann::json json = {{"event", notification.event},
                                 {"title", notification.title},
                                 {"text", notification.body},
                                 {"time", notification.time},
                                 {"figures", figures}};
    // Texts that are not valid UTF-8 are replaced rather than refused.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool NotificationPoster::usable(const std::string& address) {
    const std::string l = lower(address);
    const std::size_t scheme = l.find("://");
    if (scheme == std::string::npos) return false;
    const std::string name = l.substr(0, scheme);
    if (name != "http" && name != "https") return false;
    const std::size_t hostStart = scheme + 3;
    return hostStart < l.size() && l[hostStart] != '/' && l[hostStart] != '?' &&
           address.find_first_of(" \t\r\n") == std::string::npos;
}

std::string NotificationPoster::redacted(const std::string& address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return "（网址无效）";
    std::size_t hostStart = scheme + 3;
    std::size_t end = address.find_first_of("/?#", hostStart);
    std::string authority = address.substr(hostStart, end - hostStart);
    // A user name and password before the host are a secret too.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    return address.substr(0, scheme + 3) + authority + (end == std::string::npos ? "" : "/…");
}

void NotificationPoster::post(const std::string& address, const Notification& notification,
                              const std::string& figures) {
    {
        std::lock_guard lock(mutex_);
        if (jobs_.size() >= kMaxQueued) jobs_.pop_front();
        jobs_.push_back(Job{address, notification.event, body(notification, figures)});
    }
    wake_.notify_one();
}

void NotificationPoster::loop(std::stop_token stop) {
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); })) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        const Result result = send(job, stop);
        if (stop.stop_requested()) return;
        if (onResult_) onResult_(result);
    }
}

NotificationPoster::Result NotificationPoster::send(const Job& job, const std::stop_token& stop) {
    Result result{job.event, false, {}};
    if (!usable(job.address)) {
        result.error = "通知网址不是 http 或 https 网址";
        return result;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.error = "无法建立网络请求";
        return result;
    }
    curl_slist* headers =
        curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    curl_easy_setopt(curl, CURLOPT_URL, job.address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &abortWhenStopped);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::stop_token*>(&stop));
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code == CURLE_OPERATION_TIMEDOUT) {
        result.error = "服务器 " + std::to_string(kTimeoutMs / 1000) + " 秒内没有回答";
    } else if (code == CURLE_COULDNT_CONNECT) {
        result.error = "连接不上服务器";
    } else if (code == CURLE_COULDNT_RESOLVE_HOST) {
        result.error = "找不到服务器";
    } else if (code != CURLE_OK) {
        // curl's own words name no address.
        result.error = curl_easy_strerror(code);
    } else if (status < 200 || status >= 300) {
        result.error = "服务器回答 " + std::to_string(status);
    } else {
        result.ok = true;
    }
    return result;
}
