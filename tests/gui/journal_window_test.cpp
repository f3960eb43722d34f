// "查看日志": today's journal shown line by line, new lines followed, and the
// picture of a line shown when it is selected.
#include "app/journal_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the file when it is missing. The file is closed, and so flushed, when this returns, so a
// window that reads next finds the bytes. A failed open ends only this helper: the calling test
// goes on, with the failure recorded.
void append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
}

TEST(JournalWindowTest, FollowsNewLinesAndShowsThePictureOfALine) {
    QTemporaryDir dir;
    const QString today = dir.filePath("journal-2026-12-13.log");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Saved beside the journal, because a journal line names its picture by bare file name.
    ASSERT_TRUE(picture.save(dir.filePath("2026-12-13_080000000_watchdog.png"), "PNG"));
    append(today, "2026-12-13 08:00:00.000\tstatus\t师门任务→开始\n");

    // The window gets its path by calling this function, which holds today by reference, so today
    // and dir are declared before the window and outlive it.
    JournalWindow window([&] { return today.toStdString(); });
    auto* lines = window.findChild<QListWidget*>("日志行");
    auto* shown = window.findChild<QLabel*>("日志图片");
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(lines->count(), 1);
    EXPECT_TRUE(lines->item(0)->text().contains("师门任务→开始"));

    // A line written in two pieces shows once it is whole.
    append(today, "2026-12-13 08:15:00.000\twatchdog\t状态 15 分钟未变");
    window.readNewLines();
    // The piece has no newline yet, so the count stays at 1; the rest of the line brings it to 2,
    // as one row and not two.
    EXPECT_EQ(lines->count(), 1);
    append(today, "\treason=reload\tpicture=2026-12-13_080000000_watchdog.png\n");
    window.readNewLines();
    ASSERT_EQ(lines->count(), 2);

    lines->setCurrentRow(1);
    ASSERT_FALSE(shown->pixmap().isNull());
    EXPECT_EQ(shown->pixmap().toImage().pixelColor(0, 0).red(), 255);
    // The first line names no picture, so selecting it must clear the label and not leave the red
    // one standing.
    lines->setCurrentRow(0);
    EXPECT_TRUE(shown->pixmap().isNull());
}

}  // namespace

namespace {

// Two days of journal in a directory of its own: three lines on 2027-01-03 and four on 2027-01-04,
// the day the tests pass as today.
class JournalWindowDays : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        append(dir.filePath("journal-2027-01-03.log"),
               "2027-01-03 08:00:00.000\tstart\t挂机辅助\treason=menu\n"
               "2027-01-03 08:05:00.000\tstatus\t运镖任务→开始\n"
               "2027-01-03 08:20:00.000\twatchdog\t状态 15 分钟未变\treason=reload\n");
        append(today(),
               "2027-01-04 09:00:00.000\tstart\t自动挖宝\treason=F12\n"
               "2027-01-04 09:00:01.000\tstatus\t师门任务→开始\n"
               "2027-01-04 09:00:02.000\tstatus\t师门任务→寻找NPC荒火\n"
               "2027-01-04 09:30:00.000\tstop\t自动挖宝\treason=gave up\n");
    }
    QString today() const { return dir.filePath("journal-2027-01-04.log"); }
    // The filters hide rows and leave them in the list, so count() includes hidden rows and only
    // this tells what the user sees.
    static QStringList shownRows(QListWidget* lines) {
        QStringList rows;
        for (int i = 0; i < lines->count(); ++i)
            if (!lines->item(i)->isHidden()) rows.append(lines->item(i)->text());
        return rows;
    }
    QTemporaryDir dir;
};

TEST_F(JournalWindowDays, KindsAndReasonsReadInChineseAndTheFiltersShowOnlyTheChosenLines) {
    JournalWindow window([&] { return today().toStdString(); });
    auto* lines = window.findChild<QListWidget*>("日志行");
    auto* kind = window.findChild<QComboBox*>("日志类别");
    auto* day = window.findChild<QComboBox*>("日志日期");
    auto* find = window.findChild<QLineEdit*>("日志查找");
    ASSERT_TRUE(lines && kind && day && find);
    ASSERT_EQ(lines->count(), 4);
    // The milliseconds are dropped and the kind is translated. Of the reasons, F12 stays as
    // written, while "gave up" becomes 放弃.
    EXPECT_EQ(lines->item(0)->text(), "2027-01-04 09:00:00  开始  自动挖宝  （F12）");
    EXPECT_EQ(lines->item(3)->text(), "2027-01-04 09:30:00  停止  自动挖宝  （放弃）");

    kind->setCurrentIndex(kind->findText("状态"));
    EXPECT_EQ(shownRows(lines), (QStringList{"2027-01-04 09:00:01  状态  师门任务→开始",
                                             "2027-01-04 09:00:02  状态  师门任务→寻找NPC荒火"}));
    // Both filters apply together: of the two status lines only the second contains 荒火.
    find->setText("荒火");
    EXPECT_EQ(shownRows(lines), (QStringList{"2027-01-04 09:00:02  状态  师门任务→寻找NPC荒火"}));

    // The other day, newest first below today; the kind filter stays.
    ASSERT_EQ(day->count(), 2);
    EXPECT_EQ(day->itemText(0), "2027-01-04（今天）");
    // Cleared before the day changes, since no line of 2027-01-03 contains 荒火 and the list would
    // show nothing.
    find->clear();
    day->setCurrentIndex(1);
    EXPECT_EQ(shownRows(lines), (QStringList{"2027-01-03 08:05:00  状态  运镖任务→开始"}));
    kind->setCurrentIndex(kind->findText("看门狗"));
    EXPECT_EQ(shownRows(lines),
              (QStringList{"2027-01-03 08:20:00  看门狗  状态 15 分钟未变  （重新载入）"}));
    // An earlier day is not followed: a line written to today stays out.
    append(today(), "2027-01-04 10:00:00.000\twatchdog\t又卡住\n");
    window.readNewLines();
    // Three is the whole earlier day, two of its rows hidden by the filter. Had the new line been
    // taken in, the count would be 4.
    EXPECT_EQ(lines->count(), 3);
}

TEST_F(JournalWindowDays, APictureOpensAtItsFullSize) {
    QImage picture(900, 700, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath("2027-01-04_100000000_page.png"), "PNG"));
    // Written before the window is made, so it is already the last row, index 4, without a call to
    // readNewLines().
    append(today(),
           "2027-01-04 10:00:00.000\tpage\t页面加载失败\tpicture=2027-01-04_100000000_page.png\n");
    JournalWindow window([&] { return today().toStdString(); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* lines = window.findChild<QListWidget*>("日志行");
    lines->setCurrentRow(lines->count() - 1);
    auto* open = window.findChild<QPushButton*>("查看原图");
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    // Looked up as soon as the click returns, so the dialog must open without blocking; a modal
    // loop inside the click would keep the test from getting here.
    auto* full = window.findChild<QDialog*>("原图");
    ASSERT_NE(full, nullptr);
    auto* label = full->findChild<QLabel*>("原图图片");
    ASSERT_NE(label, nullptr);
    // Measures the pixmap and not the label, so a picture scaled down to fit the dialog would
    // fail.
    EXPECT_EQ(label->pixmap().size(), QSize(900, 700));
}

}  // namespace
