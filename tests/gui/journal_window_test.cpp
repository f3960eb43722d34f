// "查看日志": today's journal shown line by line, new lines followed, and the
// picture of a line shown when it is selected.
#include "app/journal_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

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
    ASSERT_TRUE(picture.save(dir.filePath("2026-12-13_080000000_watchdog.png"), "PNG"));
    append(today, "2026-12-13 08:00:00.000\tstatus\t师门任务→开始\n");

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
    EXPECT_EQ(lines->count(), 1);
    append(today, "\treason=reload\tpicture=2026-12-13_080000000_watchdog.png\n");
    window.readNewLines();
    ASSERT_EQ(lines->count(), 2);

    lines->setCurrentRow(1);
    ASSERT_FALSE(shown->pixmap().isNull());
    EXPECT_EQ(shown->pixmap().toImage().pixelColor(0, 0).red(), 255);
    lines->setCurrentRow(0);
    EXPECT_TRUE(shown->pixmap().isNull());
}

}  // namespace
