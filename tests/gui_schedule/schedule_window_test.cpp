// 定时启动: what the window loads, what 保存 stores, what it refuses, and
// the autostart entry that its tick creates and removes.
#include "app/schedule_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "settings/settings_file.h"
#include "test_page.h"

namespace {
// Opens the schedule window on throwaway directories, works its widgets by object name and judges
// the result from outside: settings read back, a newly opened window, or the autostart file on
// disk. Windows opened from one Fixture share its settings and autostart entry, so what one saves
// the next one loads. The directories are declared first because members are built in order and
// the other two take their paths.
struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir configHome;
    SettingsFile settings{dir.path().toStdString() + "/Config.ini"};
    AutostartEntry entry{configHome.path().toUtf8().constData(), nullptr};

    // The path holds a space and non-ASCII characters on purpose: the autostart test checks how it
    // is quoted.
    std::unique_ptr<ScheduleWindow> open() {
        return std::make_unique<ScheduleWindow>(settings, entry, "/opt/网游 辅助/webgame-assistant",
                                                "");
    }
    // The default "(none)" tells a key that was never stored from one stored with an empty or
    // false value.
    std::string read(const char* key) const {
        return settings.readSetting("定时启动", key, "(none)");
    }
};

// Searches all descendants; a widget with the right name but another type counts as missing, and
// the failure names it.
template <typename T>
T* child(QWidget& w, const QString& name) {
    T* found = w.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Goes through the button, unlike the tests that call save() directly, so the dialog's closing is
// covered too.
void clickSave(ScheduleWindow& w) { child<QPushButton>(w, "保存")->click(); }

TEST(ScheduleWindow, OpensOffWithEveryDayAndNothingAfterTheList) {
    Fixture f;
    auto w = f.open();
    EXPECT_FALSE(child<QCheckBox>(*w, "启用定时")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*w, "启动时间")->text(), "");
    for (const char* day : {"一", "二", "三", "四", "五", "六", "日"})
        EXPECT_TRUE(child<QCheckBox>(*w, QString("启动日") + day)->isChecked()) << day;
    EXPECT_EQ(child<QComboBox>(*w, "任务完成后")->currentText(), "不做什么");
    EXPECT_FALSE(child<QCheckBox>(*w, "开机自动启动")->isChecked());
    // Closing without 保存 stores nothing.
    w->reject();
    // Destroyed before the file is looked for, so a write from the destructor would be caught as
    // well.
    w.reset();
    EXPECT_FALSE(QFile::exists(f.dir.path() + "/Config.ini"));
}

TEST(ScheduleWindow, SaveStoresTheScheduleAndReopensWithIt) {
    Fixture f;
    {
        auto w = f.open();
        child<QCheckBox>(*w, "启用定时")->setChecked(true);
        // Out of order, with spaces and a one-digit hour: it must be stored as "08:05|20:30",
        // sorted, padded and without the spaces.
        child<QLineEdit>(*w, "启动时间")->setText("20:30 | 8:05");
        child<QCheckBox>(*w, "启动日二")->setChecked(false);
        child<QCheckBox>(*w, "启动日日")->setChecked(false);
        child<QComboBox>(*w, "任务完成后")->setCurrentText("启用自动挖宝");
        // SCHEDULE_SCREENSHOTS=DIR: the filled window's picture for the guide.
        if (const QString shots = qEnvironmentVariable("SCHEDULE_SCREENSHOTS"); !shots.isEmpty()) {
            w->show();
            waitUntil([&] { return w->isVisible(); }, 5000);
            QTest::qWait(300);
            w->grab().save(shots + "/定时启动.png");
        }
        clickSave(*w);
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    EXPECT_EQ(f.read("启用定时"), "真");
    EXPECT_EQ(f.read("启动时间"), "08:05|20:30");
    // The seven days less the two unticked above, 二 and 日, in week order.
    EXPECT_EQ(f.read("启动日"), "一三四五六");
    EXPECT_EQ(f.read("任务完成后"), "启用自动挖宝");
    auto w = f.open();
    EXPECT_TRUE(child<QCheckBox>(*w, "启用定时")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*w, "启动时间")->text(), "08:05|20:30");
    EXPECT_FALSE(child<QCheckBox>(*w, "启动日二")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*w, "启动日一")->isChecked());
    EXPECT_EQ(child<QComboBox>(*w, "任务完成后")->currentText(), "启用自动挖宝");
    // Saved again as it was: nothing changed, nothing for the journal.
    ASSERT_TRUE(w->save());
    // changed() speaks of the latest save: false after storing the same values, true below once
    // the combo box differs.
    EXPECT_FALSE(w->changed());
    child<QComboBox>(*w, "任务完成后")->setCurrentText("退出程序");
    ASSERT_TRUE(w->save());
    EXPECT_TRUE(w->changed());
    EXPECT_EQ(f.read("任务完成后"), "退出程序");
}

// What cannot be stored is named in the window, which stays open, and the
// file keeps what it held.
TEST(ScheduleWindow, RefusesWhatItCannotStoreAndSaysWhy) {
    // Each case ticks 启用定时, enters times and, with noDays, unticks all seven days; said is the
    // text the error must contain. In "08:00|24:10" the first time is valid, so the message has to
    // name the second.
    struct Case {
        const char* name;
        const char* times;
        bool noDays;
        const char* said;
    };
    const Case cases[] = {
        {"a time out of the day", "08:00|24:10", false, "24:10"},
        {"not a time", "八点", false, "八点"},
        {"on without a time", "", false, "至少填写一个启动时间"},
        {"on without a day", "08:00", true, "至少选择一个启动日"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // A value from before, to show that a refused save does not overwrite it.
        f.settings.writeSetting("定时启动", "启动时间", "06:00");
        auto w = f.open();
        child<QCheckBox>(*w, "启用定时")->setChecked(true);
        child<QLineEdit>(*w, "启动时间")->setText(c.times);
        if (c.noDays)
            for (const char* day : {"一", "二", "三", "四", "五", "六", "日"})
                child<QCheckBox>(*w, QString("启动日") + day)->setChecked(false);
        EXPECT_FALSE(w->save());
        auto* error = child<QLabel>(*w, "错误提示");
        // The window is never shown here, so isVisible() would be false for any child; isHidden()
        // tells whether the label itself is hidden.
        EXPECT_FALSE(error->isHidden());
        EXPECT_TRUE(error->text().contains(QString::fromUtf8(c.said)))
            << error->text().toStdString();
        EXPECT_EQ(f.read("启动时间"), "06:00");
        // Ticked above yet never stored: a refusal writes none of the fields, not even the valid
        // ones.
        EXPECT_EQ(f.read("启用定时"), "(none)");
    }
}

TEST(ScheduleWindow, TheTickCreatesAndRemovesTheAutostartEntry) {
    Fixture f;
    {
        auto w = f.open();
        child<QCheckBox>(*w, "开机自动启动")->setChecked(true);
        ASSERT_TRUE(w->save());
    }
    ASSERT_TRUE(f.entry.present());
    QFile file(QString::fromStdString(f.entry.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The newlines on both sides pin the whole line. The quotes keep the path, which contains a
    // space, together as one argument.
    EXPECT_TRUE(QString::fromUtf8(file.readAll())
                    .contains("\nExec=\"/opt/网游 辅助/webgame-assistant\"\n"));
    file.close();
    {
        // A second window on the same entry must open with the tick set; unticking it and saving
        // then removes the file.
        auto w = f.open();
        EXPECT_TRUE(child<QCheckBox>(*w, "开机自动启动")->isChecked());
        child<QCheckBox>(*w, "开机自动启动")->setChecked(false);
        ASSERT_TRUE(w->save());
    }
    EXPECT_FALSE(f.entry.present());
}
}  // namespace
