// The screen check window on the practice game: the entries a screen shows
// are green; a picture or glyphs taken out of a copy of Plugin/ turn their
// entry red; remade from the frozen page with the mouse, they turn it green.
#include "app/screen_check_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>
#include <functional>

#include "app/frozen_page_view.h"
#include "app/magnifier_view.h"
#include "app/main_window.h"
#include "app/program.h"
#include "automation/screen_check.h"
#include "automation/screen_library.h"
#include "catalogue/chores_searches.h"
#include "catalogue/common_searches.h"
#include "catalogue/monitor_searches.h"
#include "catalogue/quest_walk_searches.h"
#include "catalogue/search_catalogue.h"
#include "test_page.h"
#include "vision/bmp.h"
#include "window_manager.h"

namespace {

// Root of the source tree, passed in by the build as a macro. The server script and the shipped
// Plugin folder are found from here.
const QString kSource = PROJECT_SOURCE_DIR;

// The practice game's server on a free port while the object lives.
class PracticeServer {
public:
    // Port 0 lets the system pick a free port, so the real address has to be read from the
    // server's first output line. "listening on " is 13 characters long, and what follows it is
    // the address. If nothing arrives within 20 seconds, or the line starts differently, url_
    // stays empty, which SetUp tests for.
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

// Looks one level deep, at the entries of each top-level menu, and returns the first whose text
// matches exactly, or null if there is none.
QAction* findItem(MainWindow& window, const QString& text) {
    for (QAction* top : window.menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->text() == text) return a;
    return nullptr;
}

// Finds an entry's row by the exact text of its first column. The name is passed with its length,
// so it need not end in a null character. Null means that the list has no such row at present.
QTreeWidgetItem* rowOf(QTreeWidget* list, const Search& entry) {
    const auto rows =
        list->findItems(QString::fromUtf8(entry.name.data(), entry.name.size()), Qt::MatchExactly);
    return rows.isEmpty() ? nullptr : rows.front();
}

QString resultOf(QTreeWidget* list, const Search& entry) {
    QTreeWidgetItem* row = rowOf(list, entry);
    return row ? row->text(2) : QString("(no row)");
}

// Where a client point is drawn on the frozen page, which may be scaled.
QPoint onPage(FrozenPageView& view, QPoint client) {
    return view.widgetPoint(Point{client.x(), client.y()});
}

// Drags from one client point to another on the frozen page, as a user
// does on a page drawn smaller: roughly on the page, then each corner set to
// its pixel in the enlarged view.
void drag(FrozenPageView& view, QPoint from, QPoint to) {
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, onPage(view, from));
    QTest::mouseMove(&view, onPage(view, (from + to) / 2));
    QTest::mouseMove(&view, onPage(view, to));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, onPage(view, to));
    auto* magnifier = view.window()->findChild<MagnifierView*>("放大镜");
    for (const QPoint corner : {from, to}) {
        QTest::mouseMove(&view, onPage(view, corner));
        QTest::mouseClick(magnifier, Qt::LeftButton, Qt::NoModifier,
                          magnifier->widgetPointOf(corner));
    }
}

// The user's dictionary without the lines of the given characters.
QStringList removeGlyphs(const QString& dict, const QStringList& characters) {
    QFile file(dict);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList kept;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        bool drop = false;
        for (const QString& c : characters) drop = drop || line.startsWith(c + "\t");
        if (!drop) kept << line;
    }
    file.close();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(kept.join('\n').toUtf8());
    return kept;
}

// ASSERT macros cannot be used in a function that returns a value, so a missing widget is recorded
// as a failure under its object name and null is returned.
template <typename T>
T* child(QWidget* window, const char* name) {
    T* w = window->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class ScreenCheckWindowTest : public ::testing::Test {
protected:
    // The Plugin copy is complete before Program is built on the run directory, so the program
    // starts with all the shipped files. A failed ASSERT here also keeps the test body from
    // running.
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
        // window.practice is tested first so that polling before the page's script has run gives
        // false and not a script error.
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
        // Refreshed explicitly, so that the results belong to the screen just shown. Null is
        // passed on when the window was not found, and the tests assert against it.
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
        filter->setCurrentIndex(filter->findData(screen));
        QTest::qWait(200);
        window->grab().save(folder + "/" + name + ".png");
        filter->setCurrentIndex(all);
    }

    // With SCREEN_CHECK_REMADE_PLUGIN set, the Plugin folder with what the
    // test remade goes there, for an end-to-end run that plays with it.
    void keepRemadePlugin() {
        const QString target = qEnvironmentVariable("SCREEN_CHECK_REMADE_PLUGIN");
        if (target.isEmpty()) return;
        // The whole target folder is deleted first: files from an earlier run would otherwise
        // remain, and QFile::copy fails when its destination exists. The variable must therefore
        // name a folder that holds nothing else of value.
        QDir(target).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(target));
        const QString plugin = QString::fromStdString(runDir.path()) + "/Plugin";
        for (const QString& name : QDir(plugin).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(plugin + "/" + name, target + "/" + name));
    }

    // Members are destroyed in reverse order, so the program goes first, while its run directory
    // and the server still exist. Keep program last.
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
    EXPECT_EQ(resultOf(list, searches::chores::offlineExperience), "未找到");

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
    // The page is drawn scaled down: the pointer goes next to the pixel, and
    // the enlarged view picks the pixel itself.
    QTest::mouseClick(child<QPushButton>(window, "取色"), Qt::LeftButton);
    QTest::mouseMove(&window->view(), onPage(window->view(), textPixel + QPoint(2, 1)));
    EXPECT_LE((window->magnifier().centre() - textPixel - QPoint(2, 1)).manhattanLength(), 2);
    QTest::mouseClick(&window->magnifier(), Qt::LeftButton, Qt::NoModifier,
                      window->magnifier().widgetPointOf(textPixel));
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
    // The other rewards read the same glyphs: they are searched again with it.
    EXPECT_EQ(resultOf(list, searches::chores::offlineExperience), "找到");

    // Learning 领取 again from the same place replaces nothing: no tick needed.
    list->setCurrentItem(rowOf(list, reward));
    drag(window->view(), QPoint(reward.area.x1, reward.area.y1),
         QPoint(reward.area.x2, reward.area.y2));
    QTest::mouseClick(child<QPushButton>(window, "保存文字"), Qt::LeftButton);
    EXPECT_FALSE(child<QCheckBox>(window, "允许替换")->isEnabled());
    EXPECT_EQ(resultOf(list, reward), "找到");

    // The stores went through the history: undone, the dictionary is the one
    // without 领 and 取 again, and the reward is missed again.
    auto* undoList = child<QListWidget>(window, "撤销列表");
    ASSERT_GE(undoList->count(), 1);
    EXPECT_TRUE(undoList->item(0)->text().contains("win.txt"))
        << undoList->item(0)->text().toStdString();
    for (int steps = 0; steps < 10 && undoList->count() > 0; ++steps)
        QTest::mouseClick(child<QPushButton>(window, "撤销"), Qt::LeftButton);
    QFile undone(dict);
    ASSERT_TRUE(undone.open(QIODevice::ReadOnly));
    EXPECT_TRUE(undone.readAll() == kept.join('\n').toUtf8());
    EXPECT_EQ(resultOf(list, reward), "未找到");
}

TEST_F(ScreenCheckWindowTest, ACutInDoubtNeedsTheUsersConfirmation) {
    ScreenCheckWindow* window = openOn("daily");
    ASSERT_NE(window, nullptr);
    saveScreenshot(window, "screen-check-daily", "daily");
    const QString dict = QString::fromStdString(runDir.path()) + "/Plugin/win.txt";
    QFile before(dict);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The exact bytes of the dictionary, compared after each save to tell a refused save from one
    // that wrote.
    const QByteArray original = before.readAll();
    before.close();

    // Two characters typed for the one glyph of 领 (from the welfare text):
    // the cut cannot give both their room.
    runJs(program->window().browser(), "practice.show('welfare')");
    QTest::qWait(400);
    // The window was opened on the daily screen and still holds that frozen page, so it must be
    // refreshed before the welfare text can be selected.
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    const Search& reward = searches::chores::loginReward1;
    child<QLineEdit>(window, "文字颜色")->setText("ffffff");
    // Three characters are asked of an area that shows only the two of 领取, which forces a doubtful
    // cut.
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
    // Confirming the cut lifts only the first of two barriers. The file must stay unchanged, and
    // the status must name the second tick box.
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
    // Editing the text alone clears both ticks, so consent given for one cut cannot carry over to
    // the next.
    EXPECT_FALSE(confirm->isChecked());
    EXPECT_FALSE(replace->isChecked());
}

// Types a text as a Chinese input method commits it.
void typeChinese(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Selects an entry's row with a click, as the user does.
void clickRow(QTreeWidget* list, const Search& entry) {
    QTreeWidgetItem* row = rowOf(list, entry);
    ASSERT_NE(row, nullptr) << entry.name;
    list->scrollToItem(row);
    // On its name: the row may be wider than the list shows.
    const QRect rect = list->visualItemRect(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rect.left() + 20, rect.center().y()));
    ASSERT_TRUE(row->isSelected()) << entry.name;
}

// The first top-level dialog with this object name, while one shows.
QDialog* shownDialog(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w);
            dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    return nullptr;
}

// Answers the replace question, once it shows, with the button of that
// name; keeps the two pictures it showed.
struct ReplaceAnswer {
    // meanwhile: what happens while the question shows.
    explicit ReplaceAnswer(const char* button, std::function<void()> meanwhile = {}) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, button, meanwhile] {
            QDialog* dialog = shownDialog("替换图片");
            if (!dialog) return;
            timer.stop();
            shown = true;
            for (const char* side : {"原图", "新图"}) {
                auto* label = dialog->findChild<QLabel*>(side);
                sizes << (label ? label->property("pictureSize").toSize() : QSize());
            }
            const QString folder = qEnvironmentVariable("SCREEN_CHECK_SCREENSHOTS");
            if (!folder.isEmpty())
                dialog->grab().save(folder + "/screen-check-replace-picture.png");
            if (meanwhile) meanwhile();
            if (auto* b = dialog->findChild<QPushButton*>(button))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                dialog->reject();
        });
        timer.start();
    }
    QTimer timer;
    bool shown = false;
    QList<QSize> sizes;
};

// Answers a question box of that object name, once it shows, with the
// button of that name.
struct Answer {
    Answer(const char* dialogName, const char* button) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, dialogName, button] {
            QDialog* dialog = shownDialog(dialogName);
            if (!dialog) return;
            timer.stop();
            shown = true;
            if (auto* b = dialog->findChild<QPushButton*>(button))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                dialog->reject();
        });
        timer.start();
    }
    QTimer timer;
    bool shown = false;
};

// The user selects the close button's entry, then the peace label's, drags a
// rectangle over its area and saves: the close button's picture is not
// replaced without a question, and whatever is replaced comes back with 撤销.
TEST_F(ScreenCheckWindowTest, ASavedPictureNeverSilentlyReplacesAnother) {
    ScreenCheckWindow* window = openOn("welfare");
    ASSERT_NE(window, nullptr);
    auto* list = child<QTreeWidget>(window, "检查列表");
    auto* name = child<QLineEdit>(window, "图片名");
    const Search &close = searches::common::closeButton, &peace = searches::chores::peaceLabel;
    ASSERT_EQ(resultOf(list, close), "找到");
    const QString picture = QString::fromStdString(runDir.path()) + "/Plugin/关闭.bmp";
    const QByteArray shipped = bytesOf(picture);
    const QSize shippedSize = QImage(picture).size();
    const QString closeAt = rowOf(list, close)->text(2);

    clickRow(list, close);
    EXPECT_EQ(name->text(), "关闭");
    clickRow(list, peace);
    EXPECT_NE(name->text(), "关闭") << "the name follows the selected entry";
    const QPoint from(peace.area.x1, peace.area.y1), to(peace.area.x2, peace.area.y2);
    drag(window->view(), from, to);
    {
        ReplaceAnswer answer("取消");
        QTest::mouseClick(child<QPushButton>(window, "保存图片"), Qt::LeftButton);
    }
    EXPECT_TRUE(bytesOf(picture) == shipped) << "saved over 关闭.bmp without asking";
    EXPECT_EQ(resultOf(list, close), "找到");

    // Typed on purpose, the old name asks, showing both pictures; refused,
    // nothing changes.
    typeChinese(name, "关闭");
    {
        ReplaceAnswer answer("取消");
        QTest::mouseClick(child<QPushButton>(window, "保存图片"), Qt::LeftButton);
        EXPECT_TRUE(answer.shown);
        EXPECT_EQ(answer.sizes,
                  (QList<QSize>{shippedSize, QSize(peace.area.width(), peace.area.height())}));
    }
    EXPECT_TRUE(bytesOf(picture) == shipped);

    // Accepted, it replaces the picture with the one it showed, even when the
    // page is frozen anew meanwhile, and every entry is searched again.
    const Image shown = crop(window->check().frame(), from.x(), from.y(), to.x() - from.x() + 1,
                             to.y() - from.y() + 1);
    {
        ReplaceAnswer answer("替换", [&] { window->check().setFrame(Image(1015, 714)); });
        QTest::mouseClick(child<QPushButton>(window, "保存图片"), Qt::LeftButton);
        EXPECT_TRUE(answer.shown);
    }
    const auto saved = readBmpFile(picture.toStdString());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->pixels == shown.pixels) << "not the picture that was shown";
    EXPECT_EQ(resultOf(list, close), "未找到") << "searched again at once, on the blank frame";
    // On the page frozen anew, the close button's entry finds the crop where it was cut.
    window->refresh();
    EXPECT_EQ(rowOf(list, close)->text(3), QString("%1,%2").arg(from.x()).arg(from.y()));
    auto* undoList = child<QListWidget>(window, "撤销列表");
    ASSERT_GE(undoList->count(), 1);
    saveScreenshot(window, "screen-check-undo", "hud");
    EXPECT_TRUE(undoList->item(0)->text().contains("关闭.bmp"))
        << undoList->item(0)->text().toStdString();

    // Edited by hand since, the picture is kept aside before undo replaces it.
    const QByteArray handMade = bytesOf(picture) + "edited";
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(handMade);
    }
    QTest::mouseClick(child<QPushButton>(window, "撤销"), Qt::LeftButton);
    EXPECT_TRUE(bytesOf(picture) == shipped) << "undone byte for byte";
    const QStringList aside = QDir(QString::fromStdString(runDir.path()) + "/Plugin/历史")
                                  .entryList({"撤销前 * 关闭.bmp"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(bytesOf(QString::fromStdString(runDir.path()) + "/Plugin/历史/" + aside[0]) ==
                handMade);
    EXPECT_TRUE(child<QLabel>(window, "检查状态")->text().contains(aside[0]))
        << child<QLabel>(window, "检查状态")->text().toStdString();
    EXPECT_EQ(resultOf(list, close), "找到");
    EXPECT_EQ(rowOf(list, close)->text(2), closeAt);
    EXPECT_EQ(undoList->count(), 0);
}

// Ticked, the window freezes the page anew every second, but only while a
// mode runs.
TEST_F(ScreenCheckWindowTest, EverySecondRefreshFollowsThePageWhileAModeRuns) {
    ScreenCheckWindow* window = openOn("welfare");
    ASSERT_NE(window, nullptr);
    auto* list = child<QTreeWidget>(window, "检查列表");
    // This entry is not found on the welfare screen but is on the daily one, so its result tells
    // which of the two pages the window last froze.
    const Search& counter = *findSearch("daily-list.sect-counter");
    ASSERT_EQ(resultOf(list, counter), "未找到");
    child<QCheckBox>(window, "每秒刷新")->setChecked(true);
    runJs(program->window().browser(), "practice.show('daily')");
    // Long enough for two of the one-second periods, so a refresh that ignored the missing mode
    // would have shown up by now.
    QTest::qWait(2500);
    EXPECT_EQ(resultOf(list, counter), "未找到") << "no mode runs: the page stays frozen";

    // Setting the menu state is enough for the window to count a mode as running; the test starts
    // no real one. Idle is restored at the end, before the fixture is torn down.
    program->window().setMenuState(MenuState::AssistantStarted);
    EXPECT_TRUE(waitUntil([&] { return resultOf(list, counter) == "找到"; }, 5000));
    program->window().setMenuState(MenuState::Idle);
}

}  // namespace

namespace {

// The window says which game screens the frozen page shows, and names a
// damaged picture or dictionary instead of leaving only "not found".
TEST_F(ScreenCheckWindowTest, NamesTheScreenShownAndTheFilesThatCannotBeRead) {
    ScreenCheckWindow* window = openOn("welfare");
    ASSERT_NE(window, nullptr);
    auto* status = child<QLabel>(window, "检查状态");
    EXPECT_TRUE(status->text().startsWith("此画面：")) << status->text().toStdString();
    EXPECT_TRUE(status->text().contains("welfare")) << status->text().toStdString();
    EXPECT_FALSE(status->text().contains("无法读取")) << status->text().toStdString();

    const QString plugin = QString::fromStdString(runDir.path()) + "/Plugin/";
    for (const auto& [file, bytes] :
         {std::pair{"关闭.bmp", "BM"}, std::pair{"win.txt", "garbage\n"}}) {
        QFile f(plugin + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    const QString text = status->text();
    EXPECT_TRUE(text.contains("无法读取 Plugin/关闭.bmp：文件已损坏（不是能读的 BMP 图片）"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("无法读取 Plugin/win.txt：文件已损坏")) << text.toStdString();
}

// The guide's examples on a game the assistant has played: the login
// rewards it claimed read 已领 then, so the text example is the fight mode's
// 和平, which a run leaves on the screen; both examples work there as the
// guide tells them, the colour taken through the enlarged view.
TEST_F(ScreenCheckWindowTest, TheGuidesExamplesWorkOnAGameAfterARun) {
    ScreenCheckWindow* window = openOn("welfare");
    ASSERT_NE(window, nullptr);
    auto* list = child<QTreeWidget>(window, "检查列表");
    QWebEngineView* browser = program->window().browser();
    // Claimed as a run claims it: a click on the first reward.
    const Search& reward = searches::chores::loginReward1;
    runJs(browser, QString("practice.click(%1, %2); practice.fastForward()")
                       .arg((reward.area.x1 + reward.area.x2) / 2)
                       .arg((reward.area.y1 + reward.area.y2) / 2));
    QTest::qWait(300);
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, reward), "未找到") << "the claimed reward reads 已领";

    // The picture example: 关闭.bmp removed, remade from a drag round the button.
    const Search& close = searches::common::closeButton;
    QPoint at;
    for (const EntryOutcome& o : window->check().outcomes())
        if (o.search->name == close.name) at = QPoint(o.result.point.x, o.result.point.y);
    const QString picture = QString::fromStdString(runDir.path()) + "/Plugin/关闭.bmp";
    const QSize shipped = QImage(picture).size();
    ASSERT_FALSE(shipped.isEmpty());
    ASSERT_TRUE(QFile::remove(picture));
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    list->setCurrentItem(rowOf(list, close));
    EXPECT_EQ(child<QLineEdit>(window, "图片名")->text(), "关闭");
    drag(window->view(), at, at + QPoint(shipped.width() - 1, shipped.height() - 1));
    QTest::mouseClick(child<QPushButton>(window, "保存图片"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, close), "找到");

    // The text example: 和平 on the main screen, whose glyphs are gone.
    runJs(browser, "practice.show('hud')");
    QTest::qWait(400);
    const QString dict = QString::fromStdString(runDir.path()) + "/Plugin/win.txt";
    ASSERT_FALSE(removeGlyphs(dict, {"和", "平"}).isEmpty());
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    const Search& peace = searches::chores::peaceLabel;
    EXPECT_EQ(resultOf(list, peace), "未找到");
    list->setCurrentItem(rowOf(list, peace));
    EXPECT_EQ(child<QLineEdit>(window, "文字")->text(), "和平");
    child<QLineEdit>(window, "文字颜色")->clear();
    const Image frame = window->check().frame();
    QPoint textPixel(-1, -1);
    for (int y = peace.area.y1; y <= peace.area.y2 && textPixel.x() < 0; ++y)
        for (int x = peace.area.x1; x <= peace.area.x2 && textPixel.x() < 0; ++x)
            if ((frame.at(x, y) & 0xffffff) == 0xffffff) textPixel = QPoint(x, y);
    ASSERT_GE(textPixel.x(), 0);
    QTest::mouseClick(child<QPushButton>(window, "取色"), Qt::LeftButton);
    QTest::mouseMove(&window->view(), onPage(window->view(), textPixel));
    QTest::mouseClick(&window->magnifier(), Qt::LeftButton, Qt::NoModifier,
                      window->magnifier().widgetPointOf(textPixel));
    EXPECT_EQ(child<QLabel>(window, "颜色格式")->text(), "ffffff-000000");
    drag(window->view(), QPoint(peace.area.x1, peace.area.y1),
         QPoint(peace.area.x2, peace.area.y2));
    QTest::mouseClick(child<QPushButton>(window, "切分"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window, "保存文字"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, peace), "找到")
        << child<QLabel>(window, "检查状态")->text().toStdString();
}

// The layout edited in the window: the selected entry's area and click place
// drawn, moved with the arrow keys (Shift: 10 px) and the dragged area, its
// colour format changed, every entry searched again at once, the list
// marking what differs from the default; 恢复默认 puts one entry back,
// 保存布局 writes the change file through the history and 撤销 takes it back.
TEST_F(ScreenCheckWindowTest, TheLayoutIsEditedInTheWindowAndSaved) {
    ScreenCheckWindow* window = openOn("hud");
    ASSERT_NE(window, nullptr);
    child<QTabWidget>(window, "检查页")->setCurrentIndex(2);
    auto* list = child<QTreeWidget>(window, "检查列表");
    FrozenPageView& view = window->view();
    const Search& peace = searches::chores::peaceLabel;
    const ClickPlace& menu = places::chores::peaceMenu;
    const QString layoutFile = QString::fromStdString(runDir.path()) + "/Plugin/layout.json";
    auto changed = [&](std::string_view name) {
        const auto rows =
            list->findItems(QString::fromUtf8(name.data(), name.size()), Qt::MatchExactly);
        return rows.isEmpty() ? QString("(no row)") : rows.front()->text(5);
    };

    // A click place: its cross, moved by the keys.
    const auto menuRow = list->findItems(QString::fromUtf8(menu.name.data()), Qt::MatchExactly);
    ASSERT_EQ(menuRow.size(), 1);
    list->setCurrentItem(menuRow.front());
    ASSERT_EQ(view.crosses().size(), 1u);
    EXPECT_EQ(view.crosses().front().at, menu.at);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Point moved;  // from the place before
    };
    const std::vector<Key> keys{{Qt::Key_Right, Qt::NoModifier, {1, 0}},
                                {Qt::Key_Down, Qt::ShiftModifier, {0, 10}},
                                {Qt::Key_Left, Qt::ShiftModifier, {-10, 0}},
                                {Qt::Key_Up, Qt::NoModifier, {0, -1}}};
    Point at = menu.at;
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // the page's focus
    for (const Key& k : keys) {
        QTest::keyClick(&view, k.key, k.modifiers);
        at = {at.x + k.moved.x, at.y + k.moved.y};
        ASSERT_EQ(view.crosses().size(), 1u);
        EXPECT_EQ(view.crosses().front().at, at) << k.key;
    }
    EXPECT_EQ(changed(menu.name), "已改");
    EXPECT_FALSE(QFile::exists(layoutFile)) << "nothing written before 保存布局";

    // A search: its area, moved off its text, is searched again at once.
    clickRow(list, peace);
    ASSERT_TRUE(view.editedArea());
    EXPECT_EQ(*view.editedArea(), peace.area);
    EXPECT_EQ(resultOf(list, peace), "找到");
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(*view.editedArea(),
              (Rect{peace.area.x1 + 10, peace.area.y1, peace.area.x2 + 10, peace.area.y2}));
    EXPECT_EQ(resultOf(list, peace), "未找到");
    EXPECT_EQ(changed(peace.name), "已改");
    // Set to the dragged area: 2 px to the right of the default, found.
    const Rect dragged{peace.area.x1 + 2, peace.area.y1, peace.area.x2 + 2, peace.area.y2};
    drag(view, QPoint(dragged.x1, dragged.y1), QPoint(dragged.x2, dragged.y2));
    QTest::mouseClick(child<QPushButton>(window, "用拖出的区域"), Qt::LeftButton);
    EXPECT_EQ(*view.editedArea(), dragged);
    EXPECT_EQ(resultOf(list, peace), "找到");
    // A colour format the text does not have: missed; 恢复默认: found at the default.
    auto* format = child<QLineEdit>(window, "条目格式");
    EXPECT_EQ(format->text(), "ffffff-000000");
    format->selectAll();
    QTest::keyClicks(format, "fffffe-000000");
    QTest::keyClick(format, Qt::Key_Return);
    EXPECT_EQ(resultOf(list, peace), "未找到");
    EXPECT_EQ(window->check().layout().findSearch(peace.name)->format, "fffffe-000000");
    QTest::mouseClick(child<QPushButton>(window, "恢复默认"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, peace), "找到");
    EXPECT_EQ(*view.editedArea(), peace.area);
    EXPECT_EQ(changed(peace.name), "");
    EXPECT_EQ(changed(menu.name), "已改") << "only the one entry put back";

    // Saved: the file holds the menu's move alone; 撤销 takes it back.
    QTest::mouseClick(child<QPushButton>(window, "保存布局"), Qt::LeftButton);
    QFile file(layoutFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(saved.contains(
        QString(R"("chores.peace-menu": {"point":[%1,%2]})").arg(menu.at.x - 9).arg(menu.at.y + 9)))
        << saved.toStdString();
    EXPECT_FALSE(saved.contains("chores.peace-label")) << saved.toStdString();
    child<QTabWidget>(window, "检查页")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(window, "撤销"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(layoutFile));
    EXPECT_EQ(changed(menu.name), "");
}

// What the practice game drew on its last frame: the boxes of its texts and
// pictures (the entries with key = value), as it tells page shots.
std::vector<Rect> drawnBoxes(QWebEngineView* browser, const QString& key, const QString& value) {
    const QJsonArray drawn =
        QJsonDocument::fromJson(runJs(browser, "practice.layout()").toString().toUtf8()).array();
    std::vector<Rect> boxes;
    for (const QJsonValue& v : drawn) {
        const QJsonObject e = v.toObject();
        if (e.value(key).toString() == value)
            boxes.push_back({e.value("x1").toInt(), e.value("y1").toInt(), e.value("x2").toInt(),
                             e.value("y2").toInt()});
    }
    return boxes;
}

// Arrow keys on the page: tens with Shift, then ones.
void nudgeBy(FrozenPageView& view, int dx, int dy) {
    for (const auto& [d, plus, minus] :
         {std::tuple{dx, Qt::Key_Right, Qt::Key_Left}, std::tuple{dy, Qt::Key_Down, Qt::Key_Up}}) {
        const Qt::Key key = d > 0 ? plus : minus;
        for (int i = 0; i < std::abs(d) / 10; ++i) QTest::keyClick(&view, key, Qt::ShiftModifier);
        for (int i = 0; i < std::abs(d) % 10; ++i) QTest::keyClick(&view, key);
    }
}

// The proof that a game update needs no new program: on the practice game
// after its update, the user mends everything the update broke in 画面检查
// alone, by mouse and keys — the fight mode's label moved, the online reward's
// text in a new colour, the quest window's button (a click place) moved, the
// close button's art redrawn and the quest list's expander moved — and
// saves; the entries are found again. With SCREEN_CHECK_UPDATED_PLUGIN set,
// the Plugin folder goes there for the idle assistant's run on the updated
// game.
TEST_F(ScreenCheckWindowTest, TheUpdatedGameIsMendedInTheWindowByInputAlone) {
    QWebEngineView* browser = program->window().browser();
    browser->setUrl(QUrl(server.url() + "game/?shot=1&update=1"));
    ASSERT_TRUE(waitUntil([&] {
        return runJs(browser,
                     "!!(window.practice && practice.isReady() && "
                     "location.search.includes('update'))")
            .toBool();
    }));
    ScreenCheckWindow* window = openOn("hud");
    ASSERT_NE(window, nullptr);
    auto* list = child<QTreeWidget>(window, "检查列表");
    auto* tabs = child<QTabWidget>(window, "检查页");
    FrozenPageView& view = window->view();
    const Search &peace = searches::chores::peaceLabel, &reward = searches::monitor::onlineReward,
                 &close = searches::common::closeButton, &expander = searches::walk::expander;
    EXPECT_EQ(resultOf(list, peace), "未找到");
    EXPECT_EQ(resultOf(list, reward), "未找到");
    auto focusPage = [&] {
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    };

    // The fight mode's label: its area moved with the keys, as far as the text moved.
    tabs->setCurrentIndex(2);
    clickRow(list, peace);
    const auto peaceText = drawnBoxes(browser, "text", "和平");
    ASSERT_EQ(peaceText.size(), 1u);
    focusPage();
    nudgeBy(view, peaceText.front().x1 - (peace.area.x1 + 2), 0);
    EXPECT_EQ(resultOf(list, peace), "找到");

    // The online reward's text: its new colour picked through the enlarged
    // view and given to the entry as its format.
    const auto rewardText = drawnBoxes(browser, "text", "可领取");
    ASSERT_EQ(rewardText.size(), 1u);
    const Rect box = rewardText.front();
    const Image frame = window->check().frame();
    const std::uint32_t background = frame.at(box.x1 - 1, box.y1 - 1) & 0xffffff;
    QPoint textPixel(-1, -1);
    for (int y = box.y1; y <= box.y2 && textPixel.x() < 0; ++y)
        for (int x = box.x1; x <= box.x2 && textPixel.x() < 0; ++x)
            if ((frame.at(x, y) & 0xffffff) != background) textPixel = QPoint(x, y);
    ASSERT_GE(textPixel.x(), 0);
    tabs->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(window, "取色"), Qt::LeftButton);
    QTest::mouseMove(&view, onPage(view, textPixel));
    QTest::mouseClick(&window->magnifier(), Qt::LeftButton, Qt::NoModifier,
                      window->magnifier().widgetPointOf(textPixel));
    const QString picked = child<QLabel>(window, "颜色格式")->text();
    EXPECT_NE(picked.toStdString(), reward.format);
    tabs->setCurrentIndex(2);
    clickRow(list, reward);
    auto* format = child<QLineEdit>(window, "条目格式");
    format->selectAll();
    QTest::keyClicks(format, picked);
    QTest::keyClick(format, Qt::Key_Return);
    EXPECT_EQ(resultOf(list, reward), "找到") << picked.toStdString();
    saveScreenshot(window, "screen-check-layout", "hud");

    // The quest window's button: its click place set to the middle of a
    // rectangle dragged round the button's text.
    const ClickPlace& quests = places::common::questWindowButton;
    const auto questsText = drawnBoxes(browser, "text", "任务");
    ASSERT_FALSE(questsText.empty());
    const Rect button = questsText.front();
    const auto questsRow = list->findItems(QString::fromUtf8(quests.name.data()), Qt::MatchExactly);
    ASSERT_EQ(questsRow.size(), 1u);
    list->setCurrentItem(questsRow.front());
    drag(view, QPoint(button.x1, button.y1), QPoint(button.x2, button.y2));
    QTest::mouseClick(child<QPushButton>(window, "用拖出的区域"), Qt::LeftButton);
    const Point middle{(button.x1 + button.x2) / 2, (button.y1 + button.y2) / 2};
    EXPECT_EQ(window->check().layout().findPlace(quests.name)->at, middle);

    // The close button's new art, remade from a drag round it.
    runJs(browser, "practice.show('welfare')");
    QTest::qWait(400);
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, close), "未找到");
    const auto closeArt = drawnBoxes(browser, "picture", "close");
    ASSERT_EQ(closeArt.size(), 1u);
    tabs->setCurrentIndex(0);
    clickRow(list, close);
    drag(view, QPoint(closeArt.front().x1, closeArt.front().y1),
         QPoint(closeArt.front().x2, closeArt.front().y2));
    {
        ReplaceAnswer answer("替换");
        QTest::mouseClick(child<QPushButton>(window, "保存图片"), Qt::LeftButton);
        EXPECT_TRUE(answer.shown);
    }
    EXPECT_EQ(resultOf(list, close), "找到");

    // The expander of a collapsed group: its relative area set to a
    // rectangle dragged round the expander nearest to where it was looked for.
    runJs(browser, "practice.show('quests-collapsed')");
    QTest::qWait(400);
    QTest::mouseClick(child<QPushButton>(window, "刷新"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, expander), "未找到");
    tabs->setCurrentIndex(2);
    clickRow(list, expander);
    ASSERT_TRUE(view.editedArea());
    const Rect was = *view.editedArea();
    std::optional<Rect> nearest;
    for (const Rect& r : drawnBoxes(browser, "picture", "任务+"))
        if (!nearest || std::abs(r.y1 - was.y1) < std::abs(nearest->y1 - was.y1)) nearest = r;
    ASSERT_TRUE(nearest);
    drag(view, QPoint(nearest->x1 - 2, nearest->y1 - 2), QPoint(nearest->x2 + 2, nearest->y2 + 2));
    QTest::mouseClick(child<QPushButton>(window, "用拖出的区域"), Qt::LeftButton);
    EXPECT_EQ(resultOf(list, expander), "找到");

    QTest::mouseClick(child<QPushButton>(window, "保存布局"), Qt::LeftButton);
    QFile file(QString::fromStdString(runDir.path()) + "/Plugin/layout.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    for (const std::string_view name : {peace.name, reward.name, quests.name, expander.name})
        EXPECT_TRUE(saved.contains(QString::fromUtf8(name.data(), name.size())))
            << name << " in " << saved.toStdString();
    // Read again from the file: what the window found with the edits, it finds with the file.
    window->refresh();
    EXPECT_EQ(resultOf(list, expander), "找到");
    const QString target = qEnvironmentVariable("SCREEN_CHECK_UPDATED_PLUGIN");
    if (!target.isEmpty()) {
        QDir(target).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(target));
        const QString plugin = QString::fromStdString(runDir.path()) + "/Plugin";
        for (const QString& name : QDir(plugin).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(plugin + "/" + name, target + "/" + name));
    }
}

// Layout edits not saved are not lost with the window: closing it asks;
// 取消 keeps it open, 保存 writes the change file and closes, 放弃 closes
// and writes nothing.
TEST_F(ScreenCheckWindowTest, ClosingWithLayoutEditsNotSavedAsksFirst) {
    const ClickPlace& menu = places::chores::peaceMenu;
    const QString layoutFile = QString::fromStdString(runDir.path()) + "/Plugin/layout.json";
    auto editMenu = [&](ScreenCheckWindow* window) {
        auto* list = child<QTreeWidget>(window, "检查列表");
        const auto rows = list->findItems(QString::fromUtf8(menu.name.data()), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        list->setCurrentItem(rows.front());
        QTest::mouseClick(&window->view(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QTest::keyClick(&window->view(), Qt::Key_Right);
    };
    QPointer<ScreenCheckWindow> window = openOn("hud");
    ASSERT_TRUE(window);
    editMenu(window);
    {
        Answer answer("布局未保存", "取消");
        window->close();
        EXPECT_TRUE(answer.shown);
    }
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(QFile::exists(layoutFile));
    {
        Answer answer("布局未保存", "保存");
        window->close();
        EXPECT_TRUE(answer.shown);
    }
    QTest::qWait(50);  // the deferred delete
    EXPECT_FALSE(window);
    QFile file(layoutFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_TRUE(saved.contains(QString(R"("chores.peace-menu": {"point":[%1,%2]})")
                                   .arg(menu.at.x + 1)
                                   .arg(menu.at.y)
                                   .toUtf8()))
        << saved.toStdString();

    window = openOn("hud");
    ASSERT_TRUE(window);
    editMenu(window);
    {
        Answer answer("布局未保存", "放弃");
        window->close();
        EXPECT_TRUE(answer.shown);
    }
    QTest::qWait(50);
    EXPECT_FALSE(window);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    file.close();

    // The program's own end asks too: the main window's close box and 退出,
    // answered 取消, leave the program, 画面检查 and its edits where they were.
    window = openOn("hud");
    ASSERT_TRUE(window);
    editMenu(window);
    MainWindow& main = program->window();
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "退出");
        Answer answer("布局未保存", "取消");
        if (closeBox)
            main.close();
        else
            findItem(main, "退出")->trigger();
        EXPECT_TRUE(answer.shown);
        QTest::qWait(50);
        EXPECT_TRUE(main.isVisible());
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
    }
    {
        Answer answer("布局未保存", "放弃");
        window->close();
    }
}

// Under a window manager on a 1280 x 1024 screen: the window fits with the
// whole page drawn scaled, and the page carries labels only for the entries
// the filtered list shows, the selected one highlighted.
TEST_F(ScreenCheckWindowTest, FitsTheScreenAndLabelsOnlyTheListedEntries) {
    WindowManager manager("openbox");
    ASSERT_TRUE(manager.running()) << manager.error().toStdString();
    ScreenCheckWindow* window = openOn("welfare");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    const QRect screen = window->screen()->geometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    FrozenPageView& view = window->view();
    ASSERT_FALSE(view.picture().isNull());
    EXPECT_LT(view.scale(), 1.0) << "a 1015 px page beside the side panel is drawn smaller";
    EXPECT_LE(view.picture().width() * view.scale(), view.width() + 0.5);
    EXPECT_LE(view.picture().height() * view.scale(), view.height() + 0.5);

    auto* routine = child<QComboBox>(window, "程序筛选");
    auto* screens = child<QComboBox>(window, "画面筛选");
    routine->setCurrentText("chores");
    screens->setCurrentIndex(screens->findData("welfare"));
    EXPECT_EQ(screens->currentText(), "福利面板（welfare）");
    QStringList expected;
    for (const EntryOutcome& o : window->check().outcomes())
        if (o.search->routine == "chores" && showsOn(*o.search, "welfare") && o.result.ran)
            expected << QString::fromUtf8(o.search->description.data(),
                                          static_cast<qsizetype>(o.search->description.size()));
    QStringList labels;
    for (const FrozenPageView::Mark& m : view.marks()) labels << m.label;
    expected.sort();
    labels.sort();
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(labels, expected);

    auto* list = child<QTreeWidget>(window, "检查列表");
    const Search& reward = searches::chores::loginReward1;
    QTreeWidgetItem* row = rowOf(list, reward);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(1).toStdString(), reward.description);
    list->setCurrentItem(row);
    int selected = 0;
    for (const FrozenPageView::Mark& m : view.marks())
        if (m.selected) {
            ++selected;
            EXPECT_EQ(m.label.toStdString(), reward.description);
        }
    EXPECT_EQ(selected, 1);
    saveScreenshot(window, "screen-check-filtered", "welfare");
}

// The frozen page saved as a shot of a named screen; 体检 over the library
// finds everything; a shot where a button moved 25 px gets a proposal that,
// accepted with one click, makes the entry pass, and 撤销 takes it back.
TEST_F(ScreenCheckWindowTest, TheHealthCheckProposesAMoveThatMendsTheEntry) {
    ScreenCheckWindow* window = openOn("welfare");
    ASSERT_NE(window, nullptr);
    auto* tabs = child<QTabWidget>(window, "检查页");
    tabs->setCurrentIndex(1);
    auto* shotScreen = child<QComboBox>(window, "画面库画面");
    shotScreen->setCurrentIndex(shotScreen->findData("welfare"));
    QTest::mouseClick(child<QPushButton>(window, "存入画面库"), Qt::LeftButton);
    auto* shots = child<QListWidget>(window, "画面库列表");
    ASSERT_EQ(shots->count(), 1) << child<QLabel>(window, "检查状态")->text().toStdString();
    EXPECT_TRUE(shots->item(0)->text().startsWith("福利面板（welfare）  welfare "));

    auto* health = child<QTreeWidget>(window, "体检结果");
    auto* healthStatus = child<QLabel>(window, "体检状态");
    QTest::mouseClick(child<QPushButton>(window, "体检"), Qt::LeftButton);
    ASSERT_GT(health->topLevelItemCount(), 0);
    for (int i = 0; i < health->topLevelItemCount(); ++i)
        EXPECT_EQ(health->topLevelItem(i)->text(2), "找到")
            << health->topLevelItem(i)->text(0).toStdString();
    EXPECT_TRUE(healthStatus->text().contains("0 项差一点，0 项没找到"))
        << healthStatus->text().toStdString();

    // The first login reward's button drawn 25 px further right.
    const Search& reward = searches::chores::loginReward1;
    Image moved = window->check().frame();
    const Image original = moved;
    for (int y = reward.area.y1 - 2; y <= reward.area.y2 + 2; ++y)
        for (int x = reward.area.x1 - 2; x <= reward.area.x2 + 2; ++x)
            moved.at(x, y) = original.at(reward.area.x1 - 3, reward.area.y1 - 3);
    for (int y = reward.area.y1 - 2; y <= reward.area.y2 + 2; ++y)
        for (int x = reward.area.x1 - 2; x <= reward.area.x2 + 2; ++x)
            moved.at(x + 25, y) = original.at(x, y);
    // And a few pixels of the close button changed: found only just.
    const Search& close = searches::common::closeButton;
    Point closeAt = kNotFound;
    for (const EntryOutcome& o : window->check().outcomes())
        if (o.search->name == close.name) closeAt = o.result.point;
    ASSERT_TRUE(isFound(closeAt));
    for (int i = 0; i < 8; ++i) moved.at(closeAt.x + 1 + i, closeAt.y + 5) ^= 0x00ffffff;
    const ScreenLibrary library = ScreenLibrary::ofRunDir(runDir.path());
    ASSERT_TRUE(std::holds_alternative<LibraryShot>(library.save(moved, "welfare", 2'000'000'000)));
    // 体检 lists the shots it checks; the first one is deleted.
    QTest::mouseClick(child<QPushButton>(window, "体检"), Qt::LeftButton);
    ASSERT_EQ(shots->count(), 2);
    for (int i = 0; i < shots->count(); ++i)
        if (!shots->item(i)->text().contains("20330518")) shots->setCurrentRow(i);
    QTest::mouseClick(child<QPushButton>(window, "删除画面"), Qt::LeftButton);
    ASSERT_EQ(library.list().size(), 1u);
    ASSERT_EQ(shots->count(), 1);
    // The shot left is viewed: it becomes the frozen page.
    shots->setCurrentRow(0);
    QTest::mouseClick(child<QPushButton>(window, "查看画面"), Qt::LeftButton);
    EXPECT_EQ(window->check().frame().pixels, moved.pixels);

    QTest::mouseClick(child<QPushButton>(window, "体检"), Qt::LeftButton);
    const auto rows = health->findItems(QString::fromUtf8(reward.name.data()), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front()->text(2), "没找到");
    EXPECT_TRUE(rows.front()->text(5).startsWith("移动 (")) << rows.front()->text(5).toStdString();
    // The result and the proposal show without scrolling.
    for (const int column : {2, 5}) {
        const QRect cell = health->visualItemRect(rows.front());
        const int left = health->header()->sectionViewportPosition(column);
        EXPECT_TRUE(cell.isValid());
        EXPECT_LE(left + health->header()->sectionSize(column), health->viewport()->width())
            << "column " << column << " starts at " << left;
    }
    const auto closeRows =
        health->findItems(QString::fromUtf8(close.name.data()), Qt::MatchExactly);
    ASSERT_EQ(closeRows.size(), 1);
    EXPECT_EQ(closeRows.front()->text(2), "刚好找到") << closeRows.front()->text(3).toStdString();
    saveScreenshot(window, "screen-check-health", "welfare");
    auto* accept = child<QPushButton>(window, "接受建议");
    health->setCurrentItem(rows.front());
    ASSERT_TRUE(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
    const QString layout = QString::fromStdString(runDir.path()) + "/Plugin/layout.json";
    EXPECT_TRUE(QFile::exists(layout));
    const auto after = health->findItems(QString::fromUtf8(reward.name.data()), Qt::MatchExactly);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.front()->text(2), "找到");

    tabs->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(window, "撤销"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(layout));
}

}  // namespace
