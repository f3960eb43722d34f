// Evidence pictures beside the journal show what the browser shows: the
// picture of a page that did not load, and one taken from another thread
// right after a navigation, are taken once the error page has been drawn.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTcpServer>
#include <QWebEngineView>
#include <fstream>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/program.h"
#include "automation/game.h"
#include "core/journal.h"
#include "core/journal_line.h"
#include "test_page.h"

namespace {

// A port of 127.0.0.1 that nothing listens on.
QString closedAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QString("http://127.0.0.1:%1/").arg(port);
}

// The dark pixels of the page area: the error page's text.
int textPixels(const QImage& picture) {
    int n = 0;
    for (int y = 50; y < std::min(picture.height(), 685); ++y)
        for (int x = 4; x < std::min(picture.width(), 1011); ++x)
            if (qGray(picture.pixel(x, y)) < 128) ++n;
    return n;
}

std::vector<JournalLine> linesOf(Journal& journal) {
    journal.flush();
    std::vector<JournalLine> out;
    std::ifstream in(journal.todayPath());
    std::string text;
    while (std::getline(in, text))
        if (auto line = JournalLine::parse(text)) out.push_back(*line);
    return out;
}

TEST(EvidencePictures, ShowTheErrorPageOfAFailedLoad) {
    TempRunDir dir;
    AppOptions options;
    options.runDir = QString::fromStdString(dir.path());
    Program program(options);
    program.window().show();
    Journal& journal = *program.game().journal;

    // From another thread, right after the navigation starts: as the guard
    // writes the loss of the game just after a reload.
    program.window().addressBar()->setText(closedAddress());
    program.window().navigateToAddress();
    std::thread guard(
        [&] { journal.recordProblem("game", "游戏画面丢失: 浏览器显示错误页", "lost"); });
    ASSERT_TRUE(waitUntil(
        [&] {
            QCoreApplication::processEvents();
            const auto lines = linesOf(journal);
            return std::count_if(lines.begin(), lines.end(), [](const JournalLine& l) {
                       return l.kind == "page" || l.kind == "game";
                   }) == 2;
        },
        20000));
    guard.join();
    for (const JournalLine& line : linesOf(journal)) {
        if (line.kind != "page" && line.kind != "game") continue;
        SCOPED_TRACE(line.format());
        ASSERT_FALSE(line.picture.empty());
        const QImage picture(QString::fromStdString(journal.directory() + "/" + line.picture));
        ASSERT_FALSE(picture.isNull());
        // The error page's heading and lines are hundreds of dark pixels; a
        // blank or half-drawn page has next to none.
        EXPECT_GT(textPixels(picture), 400);
    }
    // Nothing but the pictures and the journal: no temporary files left.
    for (const QString& name :
         QDir(QString::fromStdString(journal.directory())).entryList(QDir::Files))
        EXPECT_TRUE(name.endsWith(".png") || name.endsWith(".log")) << name.toStdString();
}

}  // namespace
