// Notifications posted to the user's address: the JSON the server gets, a
// server that never answers, and what may be shown of the address.
#include "web/notification_poster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>

#include "tests/web/recording_server.h"
#include "web/http_fetcher.h"

namespace {

const Notification kGaveUp{"gave-up", "辅助已放弃并停止", "Sorry,仓库找不到宝藏图!或者包裹已满!",
                           "2027-01-04 10:00:00.000"};

// The recording server sends each body byte as one character (latin-1).
std::string bytesOf(const std::string& latin1InUtf8) {
    std::string bytes;
    for (std::size_t i = 0; i < latin1InUtf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(latin1InUtf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else {
            bytes += static_cast<char>(((c & 0x03) << 6) |
                                       (static_cast<unsigned char>(latin1InUtf8[++i]) & 0x3f));
        }
    }
    return bytes;
}

struct Received {
    std::promise<NotificationPoster::Result> promise;
    NotificationPoster::ResultCallback callback() {
        return [this](const NotificationPoster::Result& r) { promise.set_value(r); };
    }
};

TEST(NotificationPoster, PostsOneJsonObjectTheServerReceives) {
    ASSERT_GT(server().port(), 0);
    Received received;
    NotificationPoster poster(received.callback());
    const std::string address = server().url("/echo/hook?token=s3cret-token");
    poster.post(address, kGaveUp, "任务 2  宝图 1  奖励 0  恢复 0");
    auto future = received.promise.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto result = future.get();
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.event, "gave-up");

    FetchOptions options;
    const auto log = nlohmann::json::parse(HttpFetcher::fetch(server().url("/log"), options));
    nlohmann::json hook;
    for (const auto& request : log)
        if (request["path"].get<std::string>().starts_with("/echo/hook")) hook = request;
    ASSERT_FALSE(hook.is_null());
    EXPECT_EQ(hook["method"], "POST");
    const auto body = nlohmann::json::parse(bytesOf(hook["body"].get<std::string>()));
    EXPECT_EQ(body["event"], "gave-up");
    EXPECT_EQ(body["title"], "辅助已放弃并停止");
    EXPECT_EQ(body["text"], "Sorry,仓库找不到宝藏图!或者包裹已满!");
    EXPECT_EQ(body["time"], "2027-01-04 10:00:00.000");
    EXPECT_EQ(body["figures"], "任务 2  宝图 1  奖励 0  恢复 0");
}

TEST(NotificationPoster, AServerThatNeverAnswersFailsAfterTheTimeOutAndHoldsNothing) {
    ASSERT_GT(server().port(), 0);
    Received received;
    NotificationPoster poster(received.callback());
    // post() returns at once, whatever the server does.
    poster.post(server().url("/hang?token=s3cret-token"), kGaveUp, {});
    auto future = received.promise.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto result = future.get();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.find("s3cret"), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find("127.0.0.1"), std::string::npos) << result.error;
}

TEST(NotificationPoster, EndingItDuringARequestToASilentServerAbortsIt) {
    ASSERT_GT(server().port(), 0);
    bool called = false;
    {
        NotificationPoster poster([&](const NotificationPoster::Result&) { called = true; });
        poster.post(server().url("/hang"), kGaveUp, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The destructor returned (the test did not wait out the time-out) and
    // told nothing of the aborted request.
    EXPECT_FALSE(called);
}

TEST(NotificationPoster, OnlyHttpAddressesAreUsedAndOnlyTheirHostIsShown) {
    struct Case {
        std::string address;
        bool usable;
        std::string shown;
    };
    const Case cases[] = {
        {"https://hooks.example.org/send/abc123?key=zzz", true, "https://hooks.example.org/…"},
        {"http://127.0.0.1:8080/x", true, "http://127.0.0.1:8080/…"},
        {"HTTP://Example.org", true, "HTTP://Example.org"},
        {"https://user:pass@example.org/t", true, "https://example.org/…"},
        {"file:///etc/passwd", false, "file:///…"},
        {"ftp://example.org/x", false, "ftp://example.org/…"},
        {"example.org/hook", false, "（网址无效）"},
        {"https:///nohost", false, "https:///…"},
        {"https://example.org/a b", false, "https://example.org/…"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotificationPoster::usable(c.address), c.usable) << c.address;
        EXPECT_EQ(NotificationPoster::redacted(c.address), c.shown) << c.address;
    }
}

TEST(NotificationPoster, AnAddressThatIsNotHttpIsRefusedWithoutARequest) {
    Received received;
    NotificationPoster poster(received.callback());
    poster.post("file:///etc/passwd", kGaveUp, {});
    auto future = received.promise.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(future.get().ok);
}

}  // namespace
