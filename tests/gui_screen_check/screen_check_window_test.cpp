// The screen check window on the practice game: the entries a screen shows
// are green; a picture or glyphs taken out of a copy of Plugin/ turn their
// entry red; remade from the frozen page with the mouse, they turn it green.
#include "app/screen_check_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineView>

#include "app/frozen_page_view.h"
#include "app/main_window.h"
#include "app/program.h"
#include "automation/screen_check.h"
#include "catalogue/chores_searches.h"
#include "catalogue/common_searches.h"
#include "catalogue/search_catalogue.h"
#include "test_page.h"

namespace {

const QString kSource = PROJECT_SOURCE_DIR;

// The practice game's server on a free port while the object lives.
class PracticeServer {
public:
    PracticeServer() {
        process_.start("/usr/bin/python3", {kSource + "/practice/server.py", "--port", "0"});
        if (process_.waitForReadyRead(20000)) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line.startsWith("listening on ")) url_ = line.mid(13);
        }
    }
    ~PracticeServer() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    QString url() const { return url_; }

private:
    QProcess process_;
    QString url_;
};

QAction* findItem(MainWindow& window, const QString& text) {
    for (QAction* top : window.menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->text() == text) return a;
    return nullptr;
}

QTreeWidgetItem* rowOf(QTreeWidget* list, const Search& entry) {
    const auto rows =
        list->findItems(QString::fromUtf8(entry.name.data(), entry.name.size()), Qt::MatchExactly);
    return rows.isEmpty() ? nullptr : rows.front();
}

QString resultOf(QTreeWidget* list, const Search& entry) {
    QTreeWidgetItem* row = rowOf(list, entry);
    return row ? row->text(1) : QString("(no row)");
}

// Drags from one client point to another on the frozen page.
void drag(FrozenPageView& view, QPoint from, QPoint to) {
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&view, (from + to) / 2);
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
}

template <typename T>
T* child(QWidget* window, const char* name) {
    T* w = window->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class ScreenCheckWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.url().isEmpty()) << "the practice game did not start";
        // A copy of the shipped Plugin folder the test may change.
        const QString plugin = QString::fromStdString(runDir.path()) + "/Plugin";
        QDir().mkpath(plugin);
        for (const QString& name : QDir(kSource + "/Plugin").entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(kSource + "/Plugin/" + name, plugin + "/" + name));
        AppOptions options;
        options.runDir = QString::fromStdString(runDir.path());
        program = std::make_unique<Program>(options);
        program->window().show();
        QWebEngineView* browser = program->window().browser();
        browser->setUrl(QUrl(server.url() + "game/?shot=1"));
        ASSERT_TRUE(waitUntil(
            [&] { return runJs(browser, "!!(window.practice && practice.isReady())").toBool(); }));
    }

    // Puts the practice game into a screen and opens the screen check on it.
    ScreenCheckWindow* openOn(const QString& screen) {
        QWebEngineView* browser = program->window().browser();
        runJs(browser, "practice.show('" + screen + "')");
        QTest::qWait(400);  // the page paints its new screen
        findItem(program->window(), "画面检查")->trigger();
        auto* window = program->window().findChild<ScreenCheckWindow*>("画面检查");
        if (window) window->refresh();
        return window;
    }

    // With SCREEN_CHECK_SCREENSHOTS set, a picture of the window showing the
    // entries of one screen, for the user guide.
    void saveScreenshot(QWidget* window, const QString& name, const QString& screen) {
        const QString folder = qEnvironmentVariable("SCREEN_CHECK_SCREENSHOTS");
        if (folder.isEmpty()) return;
        auto* filter = window->findChild<QComboBox*>("画面筛选");
        const int all = filter->currentIndex();
        filter->setCurrentText(screen);
        QTest::qWait(200);
        window->grab().save(folder + "/" + name + ".png");
        filter->setCurrentIndex(all);
    }

    // With SCREEN_CHECK_REMADE_PLUGIN set, the Plugin folder with what the
    // test remade goes there, for an end-to-end run that plays with it.
    void keepRemadePlugin() {
        const QString target = qEnvironmentVariable("SCREEN_CHECK_REMADE_PLUGIN");
        if (target.isEmpty()) return;
        QDir(target).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(target));
        const QString plugin = QString::fromStdString(runDir.path()) + "/Plugin";
        for (const QString& name : QDir(plugin).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(plugin + "/" + name, target + "/" + name));
    }

    PracticeServer server;
    TempRunDir runDir;
    std::unique_ptr<Program> program;
};

TEST_F(ScreenCheckWindowTest, ARemovedPictureTurnsRedAndTheSavedDragTurnsItGreen) {
    ScreenCheckWindow* window = openOn("welfare");
    ASSERT_NE(window, nullptr);
    auto* list = child<QTreeWidget>(window, "检查列表");
    const Search& close = searches::common::closeButton;
    ASSERT_EQ(resultOf(list, close), "找到");
    for (const Search* s : {&searches::chores::loginReward1, &searches::chores::offlineExperience})
        EXPECT_EQ(resultOf(list, *s), "找到") << s->name;
    saveScreenshot(window, "screen-check-welfare", "welfare");

    // Where the shipped picture is, before it goes.
    QPoint at;
    for (const EntryOutcome& o : window->check().outcomes())
        if (o.search->name == close.name) at = QPoint(o.result.point.x, o.result.point.y);
    const QString picture = QString::fromStdString(runDir.path()) + "/Plugin/关闭.bmp";
    QImage shipped(picture);
    ASSERT_FALSE(shipped.isNull());
    ASSERT_TRUE(QFile::remove(picture));
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, close), "未找到");

    list->setCurrentItem(rowOf(list, close));
    EXPECT_EQ(child<QLineEdit>(window, "图片名")->text(), "关闭");
    drag(window->view(), at, at + QPoint(shipped.width() - 1, shipped.height() - 1));
    ASSERT_TRUE(window->view().selection());
    EXPECT_EQ(*window->view().selection(),
              (Rect{at.x(), at.y(), at.x() + shipped.width() - 1, at.y() + shipped.height() - 1}));
    QTest::mouseClick(child<QPushButton>(window, "保存图片"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(picture));
    EXPECT_EQ(resultOf(list, close), "找到") << "searched again at once";
    EXPECT_EQ(QImage(picture).size(), shipped.size());
    keepRemadePlugin();
}

TEST_F(ScreenCheckWindowTest, RemovedGlyphsRelearntWithTheColourPickerReadAgain) {
    ScreenCheckWindow* window = openOn("welfare");
    ASSERT_NE(window, nullptr);
    auto* list = child<QTreeWidget>(window, "检查列表");
    const Search& reward = searches::chores::loginReward1;
    ASSERT_EQ(resultOf(list, reward), "找到");

    // The user's dictionary without 领 and 取.
    const QString dict = QString::fromStdString(runDir.path()) + "/Plugin/win.txt";
    QFile file(dict);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList kept;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (!line.startsWith("领\t") && !line.startsWith("取\t")) kept << line;
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kept.join('\n').toUtf8());
    file.close();
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, reward), "未找到");

    list->setCurrentItem(rowOf(list, reward));
    EXPECT_EQ(child<QLineEdit>(window, "文字")->text(), "领取");
    // Pick the colour from a pixel of the text: the first white one in the area.
    auto* colour = child<QLineEdit>(window, "文字颜色");
    colour->clear();
    const Image frame = window->check().frame();
    QPoint textPixel(-1, -1);
    for (int y = reward.area.y1; y <= reward.area.y2 && textPixel.x() < 0; ++y)
        for (int x = reward.area.x1; x <= reward.area.x2 && textPixel.x() < 0; ++x)
            if ((frame.at(x, y) & 0xffffff) == 0xffffff) textPixel = QPoint(x, y);
    ASSERT_GE(textPixel.x(), 0);
    QTest::mouseClick(child<QPushButton>(window, "取色"), Qt::LeftButton);
    QTest::mouseClick(&window->view(), Qt::LeftButton, Qt::NoModifier, textPixel);
    EXPECT_EQ(colour->text(), "ffffff");
    EXPECT_EQ(child<QLabel>(window, "颜色格式")->text(), "ffffff-000000");
    EXPECT_FALSE(child<QPushButton>(window, "取色")->isChecked());

    drag(window->view(), QPoint(reward.area.x1, reward.area.y1),
         QPoint(reward.area.x2, reward.area.y2));
    QTest::mouseClick(child<QPushButton>(window, "切分"), Qt::LeftButton);
    const QString report = child<QPlainTextEdit>(window, "切分说明")->toPlainText();
    EXPECT_TRUE(report.contains("新字：领")) << report.toStdString();
    EXPECT_FALSE(report.contains("切分有疑问")) << report.toStdString();
    EXPECT_EQ(resultOf(list, reward), "未找到") << "nothing stored by the preview";
    saveScreenshot(window, "screen-check-learn-text", "welfare");

    QTest::mouseClick(child<QPushButton>(window, "保存文字"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, reward), "找到")
        << child<QLabel>(window, "检查状态")->text().toStdString();
    // The other rewards read the same glyphs.
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, searches::chores::offlineExperience), "找到");

    // Learning 领取 again from the same place replaces nothing: no tick needed.
    list->setCurrentItem(rowOf(list, reward));
    drag(window->view(), QPoint(reward.area.x1, reward.area.y1),
         QPoint(reward.area.x2, reward.area.y2));
    QTest::mouseClick(child<QPushButton>(window, "保存文字"), Qt::LeftButton);
    EXPECT_FALSE(child<QCheckBox>(window, "允许替换")->isEnabled());
    EXPECT_EQ(resultOf(list, reward), "找到");
}

TEST_F(ScreenCheckWindowTest, ACutInDoubtNeedsTheUsersConfirmation) {
    ScreenCheckWindow* window = openOn("daily");
    ASSERT_NE(window, nullptr);
    saveScreenshot(window, "screen-check-daily", "daily");
    const QString dict = QString::fromStdString(runDir.path()) + "/Plugin/win.txt";
    QFile before(dict);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray original = before.readAll();
    before.close();

    // Two characters typed for the one glyph of 领 (from the welfare text):
    // the cut cannot give both their room.
    runJs(program->window().browser(), "practice.show('welfare')");
    QTest::qWait(400);
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    const Search& reward = searches::chores::loginReward1;
    child<QLineEdit>(window, "文字颜色")->setText("ffffff");
    child<QLineEdit>(window, "文字")->setText("领取取");
    drag(window->view(), QPoint(reward.area.x1, reward.area.y1),
         QPoint(reward.area.x2, reward.area.y2));
    QTest::mouseClick(child<QPushButton>(window, "保存文字"), Qt::LeftButton);
    auto* confirm = child<QCheckBox>(window, "确认切分");
    auto* status = child<QLabel>(window, "检查状态");
    QFile after(dict);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), original) << status->text().toStdString();
    after.close();
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_TRUE(child<QPlainTextEdit>(window, "切分说明")->toPlainText().contains("切分有疑问"));

    // Confirmed, the cut still replaces 领 and 取: that needs its own tick.
    auto* replace = child<QCheckBox>(window, "允许替换");
    confirm->setChecked(true);
    QTest::mouseClick(child<QPushButton>(window, "保存文字"), Qt::LeftButton);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), original) << status->text().toStdString();
    after.close();
    EXPECT_TRUE(status->text().contains("允许替换")) << status->text().toStdString();
    EXPECT_TRUE(replace->isEnabled());

    replace->setChecked(true);
    QTest::mouseClick(child<QPushButton>(window, "保存文字"), Qt::LeftButton);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_NE(after.readAll(), original) << status->text().toStdString();
    // A new cut asks again.
    child<QLineEdit>(window, "文字")->setText("领取");
    EXPECT_FALSE(confirm->isChecked());
    EXPECT_FALSE(replace->isChecked());
}

// Ticked, the window freezes the page anew every second, but only while a
// mode runs.
TEST_F(ScreenCheckWindowTest, EverySecondRefreshFollowsThePageWhileAModeRuns) {
    ScreenCheckWindow* window = openOn("welfare");
    ASSERT_NE(window, nullptr);
    auto* list = child<QTreeWidget>(window, "检查列表");
    const Search& counter = *findSearch("daily-list.sect-counter");
    ASSERT_EQ(resultOf(list, counter), "未找到");
    child<QCheckBox>(window, "每秒刷新")->setChecked(true);
    runJs(program->window().browser(), "practice.show('daily')");
    QTest::qWait(2500);
    EXPECT_EQ(resultOf(list, counter), "未找到") << "no mode runs: the page stays frozen";

    program->window().setMenuState(MenuState::AssistantStarted);
    EXPECT_TRUE(waitUntil([&] { return resultOf(list, counter) == "找到"; }, 5000));
    program->window().setMenuState(MenuState::Idle);
}

}  // namespace
