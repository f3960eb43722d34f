// Desktop notifications reach the notification service of a private session
// bus, a dead service is told once per hour, and Config.ini with an address
// is its owner's only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "app/notification_center.h"
#include "core/journal.h"
#include "settings/settings_file.h"

namespace {

// A notification service that records every Notify call.
class RecordingService : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "Notify") return false;
        calls.append(message.arguments());
        connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(calls.size()))));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    QList<QVariantList> calls;
};

// dbus-daemon on a private address, ended with the test.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }
    bool ok() const { return !address_.isEmpty(); }

private:
    QProcess daemon_;
    QString address_;
};

std::vector<JournalLine> readLines(const std::string& path) {
    std::vector<JournalLine> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);)
        if (auto line = JournalLine::parse(text)) lines.push_back(*line);
    return lines;
}

class Notifications : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    void writeIni(const std::string& text) { std::ofstream(path("Config.ini")) << text; }
    QTemporaryDir dir;
    PrivateBus bus;
};

TEST_F(Notifications, TheDesktopServiceGetsOneNotificationForEachEventChosen) {
    QDBusConnection serviceSide = bus.connect("service");
    RecordingService service;
    ASSERT_TRUE(serviceSide.registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(serviceSide.registerVirtualObject("/org/freedesktop/Notifications", &service));

    writeIni("[配置]\n通知看门狗=假\n");
    SettingsFile settings(path("Config.ini"));
    Journal journal(path("logs"), &Journal::systemClockMs);
    NotificationCenter center(settings, journal, bus.connect("client"));
    const auto at = [](const char* time) { return std::string("2027-01-04 ") + time; };
    center.onLine({at("08:00:00.000"), "start", "自动挖宝", "menu", {}}, {});
    center.onLine({at("08:00:00.500"), "status", "自动挖宝→使用藏宝图", {}, {}}, {});
    // The game guard is on (by default): its game lines tell of a page that
    // did not load, the page line itself is not told again.
    center.onLine({at("08:00:00.700"), "page", "页面加载失败 http://127.0.0.1:1/", {}, {}}, {});
    center.onLine({at("08:00:01.000"), "watchdog", "状态 15 分钟未变", "reload", {}}, {});
    center.onLine({at("08:00:02.000"), "message", "Sorry,仓库找不到宝藏图!或者包裹已满!", {}, {}},
                  {});
    center.onLine({at("08:00:02.100"), "stop", "自动挖宝", "gave up", {}}, "任务 0  宝图 3");
    QTRY_COMPARE_WITH_TIMEOUT(service.calls.size(), 1, 5000);
    QTest::qWait(300);
    ASSERT_EQ(service.calls.size(), 1);
    const QVariantList& call = service.calls.front();
    ASSERT_EQ(call.size(), 8);
    EXPECT_EQ(call[0].toString(), "网游辅助");
    EXPECT_EQ(call[3].toString(), "辅助已放弃并停止");
    EXPECT_EQ(call[4].toString(), "Sorry,仓库找不到宝藏图!或者包裹已满!");
}

TEST_F(Notifications, WithTheGameGuardOffAPageThatDidNotLoadIsTold) {
    QDBusConnection serviceSide = bus.connect("service-page");
    RecordingService service;
    ASSERT_TRUE(serviceSide.registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(serviceSide.registerVirtualObject("/org/freedesktop/Notifications", &service));
    writeIni("[配置]\n游戏画面丢失秒数=0\n");
    SettingsFile settings(path("Config.ini"));
    Journal journal(path("logs"), &Journal::systemClockMs);
    NotificationCenter center(settings, journal, bus.connect("client-page"));
    center.onLine({"2027-01-04 08:00:00.000", "page", "页面加载失败 http://127.0.0.1:1/", {}, {}},
                  {});
    QTRY_COMPARE_WITH_TIMEOUT(service.calls.size(), 1, 5000);
    EXPECT_EQ(service.calls.front()[3].toString(), "游戏页面加载失败");
}

// The program feeds the centre from the journal's listener: a failure found
// while a line is recorded on the UI thread (no session bus answers at once)
// must not record into the journal from inside that recording.
TEST_F(Notifications, AFailureFoundWhileALineIsRecordedIsJournaledAfterIt) {
    writeIni("[配置]\n游戏画面丢失秒数=0\n");
    SettingsFile settings(path("Config.ini"));
    Journal journal(path("logs"), &Journal::systemClockMs);
    NotificationCenter center(settings, journal, QDBusConnection(QString("not connected")));
    journal.setListener([&](const JournalLine& line) { center.onLine(line, {}); });
    journal.record("page", "页面加载失败 http://127.0.0.1:1/");
    QTest::qWait(200);
    journal.setListener({});
    journal.flush();
    int told = 0;
    for (const JournalLine& line : readLines(journal.todayPath())) told += line.kind == "notify";
    EXPECT_EQ(told, 1);
}

TEST_F(Notifications, AMissingServiceIsJournaledOncePerHourAndTheAddressNever) {
    writeIni("[配置]\n通知网址=http://127.0.0.1:9/hook?token=s3cret\n");
    ::chmod(path("Config.ini").c_str(), 0644);
    SettingsFile settings(path("Config.ini"));
    Journal journal(path("logs"), &Journal::systemClockMs);
    {
        NotificationCenter center(settings, journal, bus.connect("lonely"));
        // Nobody owns org.freedesktop.Notifications on this bus; port 9
        // refuses the address's posts.
        for (int i = 0; i < 3; ++i)
            center.onLine(
                {"2027-01-04 08:00:0" + std::to_string(i) + ".000", "watchdog", "卡住", {}, {}},
                {});
        QTest::qWait(1500);
    }
    journal.flush();
    int desktop = 0, address = 0;
    for (const JournalLine& line : readLines(journal.todayPath())) {
        EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("/hook"), std::string::npos) << line.text;
        if (line.kind != "notify") continue;
        if (line.text.starts_with("桌面通知")) ++desktop;
        if (line.text.starts_with("通知网址")) ++address;
    }
    EXPECT_EQ(desktop, 1);
    EXPECT_EQ(address, 1);
    // The file holding the address is its owner's only.
    struct stat st {};
    ASSERT_EQ(::stat(path("Config.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
