// The settings window driven with real mouse and key events. Needs an X
// display (Xvfb).
#include "app/settings_window.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/hotkey_monitor.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/journal.h"
#include "core/pacer.h"
#include "core/shell.h"
#include "core/text_codec.h"
#include "settings/settings_file.h"
#include "settings_fakes.h"
#include "window_manager.h"

namespace {

// The seven quest names in the order the window shows and saves them when no list is stored. Tests
// address rows by this order, so row 3 is 百炼任务 and row 6, the last, is 试炼之路.
const QStringList kDefaults = {"师门任务",   "运镖任务", "聚宝阁任务", "百炼任务",
                               "天道令任务", "帮派任务", "试炼之路"};

// Literals in the tests are UTF-8 while the settings file is GBK, so text is converted here before
// it is stored or compared with raw file bytes.
std::string gbk(const std::string& utf8) { return utf8ToGbk(utf8).value(); }

// A file that cannot be opened gives an empty string and no error, so a missing file only shows up
// in the comparison that follows.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One list row as the user sees it. The defaulted comparison lets whole lists be checked at once,
// so a wrong order and a lost tick both fail the same EXPECT_EQ.
struct Row {
    QString text;
    bool ticked;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Row's namespace. With
// it a failed comparison prints names and ticks in place of raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.text.toStdString() << (row.ticked ? "(✓)" : "()");
}

std::vector<Row> untickedRows(const QStringList& names) {
    std::vector<Row> rows;
    for (const QString& n : names) rows.push_back({n, false});
    return rows;
}

// Gives each test a temporary folder and a Game built on recording fakes. A test usually calls
// store(), then open(), acts on the widgets, closes the window, and checks the file through
// stored() or fileBytes().
class SettingsWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's with the name it picked, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/settings-window-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/Config.ini";
        settings_ = std::make_unique<SettingsFile>(path_);
        game_.reset(new Game{plugin_, pacer_, *settings_, shell_, dir_, nullptr, {}});
    }
    void TearDown() override {
        // Destroying the window writes the settings, so a window a test left open has to go before
        // its folder is deleted.
        dialog_.reset();
        // Recursive, because a test may leave a logs folder, or a directory in the place of
        // Config.ini.
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // The stored file, written as UTF-8 text and put on disk as GBK.
    void store(const std::string& utf8) {
        // Opening the stream truncates the file, so each call replaces the whole content,
        // including what an earlier window saved. Call it before open(), because the window takes
        // its values from the file when it opens.
        std::ofstream out(path_, std::ios::binary);
        out << gbk(utf8);
    }
    // The fallback text tells an absent key from a key stored with an empty value, which reads
    // back as "".
    std::string stored(const char* section, const std::string& key) {
        return settings_->readSetting(section, key, "<missing>");
    }

    // Close an earlier window before calling this again. The assignment constructs the new window
    // first and destroys the old one afterwards, so the old one would save after the new one had
    // already read the file.
    SettingsWindow& open() {
        dialog_ = std::make_unique<SettingsWindow>(*game_, nullptr);
        dialog_->show();
        // Clicks are aimed by widget geometry, so the window has to be laid out and on screen
        // before a test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        return *dialog_;
    }
    // Closes the window as the program does: exec() until the user presses
    // Escape, then the window goes out of scope.
    void execAndCloseWithEscape() {
        // exec() blocks until the dialog closes, so the key press is queued beforehand and
        // delivered by the event loop that exec() starts.
        QTimer::singleShot(0, [this] { QTest::keyClick(dialog_.get(), Qt::Key_Escape); });
        // exec() makes the dialog modal, and Qt applies a change of modality only when a hidden
        // window is shown again.
        dialog_->hide();
        dialog_->exec();
        dialog_.reset();
    }

    // Looks a widget up by its object name. GoogleTest's ASSERT macros need a void function, so a
    // missing widget is recorded as a failure and null is still returned; a test that wants to
    // stop there asserts on the result itself.
    template <typename T>
    T* find(const char* name) {
        T* w = dialog_->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget* list() { return find<QListWidget>("任务选择列表"); }

    // Takes a fresh snapshot of the widget, not of the file, so a copy kept from before an action
    // can be compared with the list after it.
    std::vector<Row> rows() {
        std::vector<Row> out;
        QListWidget* l = list();
        for (int i = 0; i < l->count(); ++i)
            out.push_back({l->item(i)->text(), l->item(i)->checkState() == Qt::Checked});
        return out;
    }
    // Gives -1 when nothing is selected. The selection is separate from the row picked for a Ctrl
    // move, which moveSource() reports.
    int selectedRow() {
        auto selected = list()->selectedItems();
        return selected.isEmpty() ? -1 : list()->row(selected.first());
    }
    // Clicks a row with exactly the given modifiers. Two calls with Ctrl alone make a move: the
    // first picks the row and the second names the row it is dropped above.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QListWidget* l = list();
        // The rectangle below is in viewport coordinates and depends on the scroll position, so
        // the row is brought into view before it is measured.
        l->scrollToItem(l->item(row));
        QRect rect = l->visualItemRect(l->item(row));
        // Right of the tick box, on the row's text.
        QPoint at(rect.right() - 10, rect.center().y());
        // An item view receives its mouse input on the viewport, so the click goes there and not
        // to the list widget itself.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, modifiers, at);
    }
    // Takes the object name, not the caption: the button named 上升 shows "↑↑↑".
    void press(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }

    // Records what closing the window does to the plugin: the number of binds and the dictionaries
    // set.
    RecordingPlugin plugin_;
    VirtualPacer pacer_;
    // Records message boxes as text starting with "box ", so tests can check what the user is told
    // without a box appearing.
    RecordingShell shell_;
    std::string dir_;
    std::string path_;
    // The game is built on this object, so it is declared ahead of game_ and, members being
    // destroyed in reverse order, outlives it.
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<Game> game_;
    // Declared last so that it is destroyed first, while the game it was given still exists.
    std::unique_ptr<SettingsWindow> dialog_;
};

struct BoxExpectation {
    const char* name;
    bool ticked;
    bool enabled;
};

// The check boxes as they appear with no stored file. Disabled is independent of ticked: 自动关闭聊天窗口
// is disabled and unticked, while 自动喂养宠物 is disabled and ticked.
const BoxExpectation kFirstOpeningBoxes[] = {
    {"自动领取登录奖励", false, true}, {"自动领取离线经验", false, true},
    {"自动领取副本补偿", false, true}, {"自动帮派福利", false, true},
    {"自动帮派祈福", false, true},     {"自动关闭聊天窗口", false, false},
    {"自动隐藏其它人物", false, true}, {"任务栏显示图标", true, true},
    {"自动到仓库取宝图", false, true}, {"优先使用筋斗云", false, true},
    {"使用和平模式挂机", true, true},  {"自动领取在线奖励", true, true},
    {"自动喂养宠物", true, false},     {"自动购买宠物口粮", true, false},
    {"自动修炼静脉", true, false},     {"自动学习升级技能", true, false},
    {"自动宠物砸蛋", true, true},
};

// Counts the replacements of Config.ini (renames onto it) while alive.
class ReplacementCounter {
public:
    // The folder is watched and not the file, because a rename puts a new inode under the name and
    // a watch on the old file would miss it. A direct write that is closed counts as well, so a
    // count of one rules out a rename followed by a second write.
    explicit ReplacementCounter(const std::string& dir) {
        // Non-blocking, so that read() fails once the queue is empty and the loop in
        // replacements() ends instead of waiting for another event.
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~ReplacementCounter() { ::close(fd_); }
    // A copy would hold the same descriptor and close it a second time.
    ReplacementCounter(const ReplacementCounter&) = delete;
    ReplacementCounter& operator=(const ReplacementCounter&) = delete;

    // Reading drains the queue, so a second call counts only what happened since the first.
    int replacements() {
        // The bytes are read through inotify_event pointers, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char buf[8192];
        int count = 0;
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0) {
            // One read can return several records of different lengths. Each is a fixed header
            // followed by ev->len bytes of name, so the step at the end of the loop must add both.
            for (char* p = buf; p < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(p);
                // Other names in the folder, such as that of a temporary file, are not counted. A
                // length of zero means the event carries no name to compare.
                if (ev->len > 0 && std::strcmp(ev->name, "Config.ini") == 0) ++count;
                p += sizeof(inotify_event) + ev->len;
            }
        }
        return count;
    }

private:
    int fd_ = -1;
};

// Closing stores every value the window shows even though the user changed nothing, so a missing
// file becomes a complete one.
TEST_F(SettingsWindowTest, FirstOpeningWithoutFileShowsDefaultsAndClosingWritesEverything) {
    open();
    EXPECT_EQ(rows(), untickedRows(kDefaults));
    for (const auto& box : kFirstOpeningBoxes) {
        QCheckBox* w = find<QCheckBox>(box.name);
        EXPECT_EQ(w->isChecked(), box.ticked) << box.name;
        EXPECT_EQ(w->isEnabled(), box.enabled) << box.name;
    }
    EXPECT_EQ(find<QComboBox>("操作系统")->currentText(), "Win7");
    EXPECT_EQ(find<QComboBox>("角色死亡处理")->currentText(), "回城复活");
    EXPECT_EQ(find<QLineEdit>("试炼之路关数")->text(), "");
    // -1 means that no row is picked for a Ctrl move.
    EXPECT_EQ(dialog_->moveSource(), -1);

    // A disabled box cannot be changed by the user.
    QTest::mouseClick(find<QCheckBox>("自动喂养宠物"), Qt::LeftButton);
    EXPECT_TRUE(find<QCheckBox>("自动喂养宠物")->isChecked());

    // Created after the window opened, so only the writing done by closing is counted.
    ReplacementCounter counter(dir_);
    execAndCloseWithEscape();

    // Everything in one replacement of the file, in the order of the writes.
    EXPECT_EQ(counter.replacements(), 1);
    // Comparing the raw bytes pins the encoding, the CRLF line ends and the order of sections and
    // keys together. An empty stage is still written, as a key with nothing after the equals sign,
    // and the disabled boxes are written too.
    EXPECT_EQ(fileBytes(path_),
              gbk("[任务列表]\r\n任务1=师门任务\r\n任务2=运镖任务\r\n任务3=聚宝阁任务\r\n"
                  "任务4=百炼任务\r\n任务5=天道令任务\r\n任务6=帮派任务\r\n任务7=试炼之路\r\n"
                  "[任务]\r\n师门任务=假\r\n运镖任务=假\r\n聚宝阁任务=假\r\n百炼任务=假\r\n"
                  "天道令任务=假\r\n帮派任务=假\r\n试炼之路=假\r\n"
                  "[配置]\r\n试炼之路关数=\r\n自动领取登录奖励=假\r\n自动领取离线经验=假\r\n"
                  "自动领取副本补偿=假\r\n自动帮派福利=假\r\n自动帮派祈福=假\r\n"
                  "自动关闭聊天窗口=假\r\n自动隐藏其它人物=假\r\n角色死亡处理=回城复活\r\n"
                  "操作系统=Win7\r\n优先使用筋斗云=假\r\n使用和平模式挂机=真\r\n"
                  "自动领取在线奖励=真\r\n自动喂养宠物=真\r\n自动购买宠物口粮=真\r\n"
                  "自动修炼静脉=真\r\n自动学习升级技能=真\r\n任务栏显示图标=真\r\n"
                  "自动到仓库取宝图=假\r\n自动宠物砸蛋=真\r\n"));

    // Closing also binds the plugin with the chosen settings, once, and Win7 selects win.txt.
    EXPECT_EQ(plugin_.binds, 1);
    EXPECT_EQ(plugin_.dictionaries, std::vector<std::string>{"0:" + dir_ + "/Plugin/win.txt"});
    // A missing file is an ordinary first start, so the user gets no message about it.
    EXPECT_TRUE(shell_.calls.empty());
}

// The six stored names keep their order and 运镖任务, the one default missing, is added as row 6 with
// its stored 真. The values 1 and true leave their rows unticked, because only 真 counts as a tick.
TEST_F(SettingsWindowTest, StoredListLackingAQuestGetsItAppendedWithItsTick) {
    store(
        "[任务列表]\r\n任务1=试炼之路\r\n任务2=帮派任务\r\n任务3=天道令任务\r\n"
        "任务4=百炼任务\r\n任务5=聚宝阁任务\r\n任务6=师门任务\r\n"
        "[任务]\r\n师门任务=真\r\n运镖任务=真\r\n聚宝阁任务=假\r\n百炼任务=真\r\n"
        "天道令任务=1\r\n帮派任务=true\r\n");
    open();
    EXPECT_EQ(rows(), (std::vector<Row>{{"试炼之路", false},
                                        {"帮派任务", false},
                                        {"天道令任务", false},
                                        {"百炼任务", true},
                                        {"聚宝阁任务", false},
                                        {"师门任务", true},
                                        {"运镖任务", true}}));
}

// 帮会任务 looks like a quest name but is none, so its stored 真 is not honoured. The row keeps its
// place, since dropping it would renumber the rows after it.
TEST_F(SettingsWindowTest, NamesThatAreNotQuestsStayInPlaceUntickedAndAreSavedUnticked) {
    store(
        "[任务列表]\r\n任务1=师门任务\r\n任务2=运镖任务\r\n任务3=帮会任务\r\n"
        "任务4=聚宝阁任务\r\n任务5=百炼任务\r\n任务6=天道令任务\r\n任务7=帮派任务\r\n"
        "[任务]\r\n帮会任务=真\r\n帮派任务=真\r\n试炼之路=真\r\n");
    open();
    EXPECT_EQ(rows(), (std::vector<Row>{{"师门任务", false},
                                        {"运镖任务", false},
                                        {"帮会任务", false},
                                        {"聚宝阁任务", false},
                                        {"百炼任务", false},
                                        {"天道令任务", false},
                                        {"帮派任务", true},
                                        {"试炼之路", true}}));
    // Destroying the window saves by itself; the Escape key is not needed for it.
    dialog_.reset();
    EXPECT_EQ(stored("任务", "帮会任务"), "假");
    EXPECT_EQ(stored("任务列表", "任务3"), "帮会任务");
    // Seven positions were stored, so the missing default 试炼之路 was appended as the eighth.
    EXPECT_EQ(stored("任务列表", "任务8"), "试炼之路");
    EXPECT_EQ(stored("任务", "试炼之路"), "真");
}

// The window reads as many positions as the runner knows names, so that a
// list holding each of them is shown whole; a key after those stays.
TEST_F(SettingsWindowTest, PositionsUpToTheRunnersNamesAreReadAndALaterKeyStays) {
    // Eight distinct names fill 任务1 to 任务8, with 圣兽山 last. 任务9 lies beyond the positions read, so
    // its repeated name neither adds a row nor is overwritten on saving.
    store(
        "[任务列表]\r\n任务1=帮派任务\r\n任务2=运镖任务\r\n任务3=师门任务\r\n"
        "任务4=聚宝阁任务\r\n任务5=百炼任务\r\n任务6=天道令任务\r\n任务7=试炼之路\r\n"
        "任务8=圣兽山\r\n任务9=师门任务\r\n[任务]\r\n圣兽山=真\r\n");
    open();
    EXPECT_EQ(rows(), (std::vector<Row>{{"帮派任务", false},
                                        {"运镖任务", false},
                                        {"师门任务", false},
                                        {"聚宝阁任务", false},
                                        {"百炼任务", false},
                                        {"天道令任务", false},
                                        {"试炼之路", false},
                                        {"圣兽山", true}}));
    dialog_.reset();
    EXPECT_EQ(stored("任务列表", "任务8"), "圣兽山");
    EXPECT_EQ(stored("任务列表", "任务9"), "师门任务");
    EXPECT_EQ(stored("任务", "圣兽山"), "真");
}

// A tick set by hand for a quest the runner knows survives the window,
// whether the quest is on the list or not; a new file still lists the seven
// default names only.
TEST_F(SettingsWindowTest, HandSetHolyBeastTickIsKeptAcrossOpeningAndClosing) {
    // There is a tick but no list. 圣兽山 is not a default name, so it gets no row, and closing must
    // still leave its tick in the file.
    store("[任务]\r\n圣兽山=真\r\n");
    open();
    EXPECT_EQ(rows(), untickedRows(kDefaults));
    execAndCloseWithEscape();
    EXPECT_EQ(stored("任务", "圣兽山"), "真");

    // Now the list names only 圣兽山, so it comes first and the defaults follow it.
    store("[任务列表]\r\n任务1=圣兽山\r\n[任务]\r\n圣兽山=真\r\n");
    open();
    ASSERT_EQ(rows().front(), (Row{"圣兽山", true}));
    execAndCloseWithEscape();
    EXPECT_EQ(stored("任务", "圣兽山"), "真");
    EXPECT_EQ(stored("任务列表", "任务1"), "圣兽山");
    open();
    EXPECT_EQ(rows().front(), (Row{"圣兽山", true}));
}

TEST_F(SettingsWindowTest, UpThreeTimesBringsTheFourthRowToTheTopWithItsTick) {
    // With no list stored the default order applies, and 百炼任务 starts as row 3.
    store("[任务]\r\n百炼任务=真\r\n");
    open();
    clickRow(3);
    ASSERT_EQ(selectedRow(), 3);
    // The selection has to travel with the row, from 3 through 2 and 1 to 0; if it stayed at 3,
    // the second press would move a different quest.
    for (int i = 0; i < 3; ++i) press("上升");
    EXPECT_EQ(rows(), (std::vector<Row>{{"百炼任务", true},
                                        {"师门任务", false},
                                        {"运镖任务", false},
                                        {"聚宝阁任务", false},
                                        {"天道令任务", false},
                                        {"帮派任务", false},
                                        {"试炼之路", false}}));
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(SettingsWindowTest, UpAndDownAtTheEdgesOrWithoutSelectionChangeNothing) {
    open();
    // Compared after each press that should have no effect, to show that neither the order nor the
    // ticks changed.
    const auto initial = rows();
    press("下降");  // nothing selected
    EXPECT_EQ(rows(), initial);
    EXPECT_EQ(selectedRow(), -1);

    clickRow(0);
    press("上升");
    EXPECT_EQ(rows(), initial);
    EXPECT_EQ(selectedRow(), 0);

    clickRow(6);
    press("下降");
    EXPECT_EQ(rows(), initial);
    EXPECT_EQ(selectedRow(), 6);

    // Down on a middle row moves it one place, staying selected.
    clickRow(1);
    // 运镖任务 goes from row 1 to row 2 and changes places with 聚宝阁任务.
    press("下降");
    EXPECT_EQ(rows(), untickedRows({"师门任务", "聚宝阁任务", "运镖任务", "百炼任务", "天道令任务",
                                    "帮派任务", "试炼之路"}));
    EXPECT_EQ(selectedRow(), 2);
}

// The drop position refers to the row clicked, not to a fixed index. Taking 运镖任务 out of row 1
// shifts 天道令任务 from row 4 to row 3, so the moved row is inserted at 3, directly above it, and
// keeps its tick.
TEST_F(SettingsWindowTest, CtrlClickOnSecondThenFifthRowDropsItAboveTheFifth) {
    store("[任务]\r\n运镖任务=真\r\n");
    open();
    // The first Ctrl click only picks the row and selects it; the order changes with the second.
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(dialog_->moveSource(), 1);
    EXPECT_EQ(selectedRow(), 1);
    clickRow(4, Qt::ControlModifier);
    EXPECT_EQ(dialog_->moveSource(), -1);
    EXPECT_EQ(rows(), (std::vector<Row>{{"师门任务", false},
                                        {"聚宝阁任务", false},
                                        {"百炼任务", false},
                                        {"运镖任务", true},
                                        {"天道令任务", false},
                                        {"帮派任务", false},
                                        {"试炼之路", false}}));
}

// The same move with real X input under a window manager, then F12: the two
// Ctrl presses of the move must not eat the emergency stop.
TEST_F(SettingsWindowTest, CtrlClickMoveWithRealKeysLeavesTheNextF12Working) {
    WindowManager manager("openbox");
    ASSERT_TRUE(manager.running()) << manager.error().toStdString();
    std::atomic<int> stops{0};
    // Only the address matters: it identifies who registered the hotkey, and the value is not
    // read.
    int identity = 0;
    HotkeyMonitor hotkeys;
    hotkeys.registerHotkey({&identity, [&](int) { ++stops; }}, kVkF12);
    store("[任务]\r\n运镖任务=真\r\n");
    open();
    dialog_->activateWindow();
    // The X server sends key presses to the focused window, so the dialog must be active before
    // xdotool types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    // The first click only picks a row and moves nothing, so row 4 is still the fifth default when
    // its rectangle is measured.
    for (int row : {1, 4}) {
        const QRect rect = list()->visualItemRect(list()->item(row));
        const QPoint at =
            list()->viewport()->mapToGlobal(QPoint(rect.right() - 10, rect.center().y()));
        // One xdotool call performs the whole sequence, so Ctrl is already down when the click
        // comes and is released again before the next row.
        ASSERT_EQ(QProcess::execute("xdotool",
                                    {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                     "keydown", "ctrl", "click", "1", "keyup", "ctrl"}),
                  0);
        // xdotool returning does not mean Qt has handled the input; this runs the event loop so
        // that the click takes effect before the next step.
        QTest::qWait(100);
    }
    EXPECT_EQ(rows()[3], (Row{"运镖任务", true}));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "F12"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stops > 0; }, 5000));
    // Waiting on after the first stop gives a second one time to arrive, so the count below shows
    // that one F12 press stops exactly once.
    QTest::qWait(200);
    EXPECT_EQ(stops, 1);
}

// Moving upwards needs no index correction: taking out row 5 leaves row 0 where it was, so 帮派任务 is
// inserted at 0.
TEST_F(SettingsWindowTest, CtrlClickUpwardsDropsAboveTheRowClicked) {
    open();
    clickRow(5, Qt::ControlModifier);
    clickRow(0, Qt::ControlModifier);
    EXPECT_EQ(rows(), untickedRows({"帮派任务", "师门任务", "运镖任务", "聚宝阁任务", "百炼任务",
                                    "天道令任务", "试炼之路"}));
}

// A second Ctrl click on the picked row neither moves it nor cancels the pick. Dropping row 2
// above row 6 then puts 聚宝阁任务 at index 5, because the target moved up by one when the row was
// taken out.
TEST_F(SettingsWindowTest, CtrlClickTwiceOnOneRowKeepsItPickedForTheNextClick) {
    open();
    const auto initial = rows();
    clickRow(2, Qt::ControlModifier);
    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(rows(), initial);
    EXPECT_EQ(dialog_->moveSource(), 2);
    EXPECT_EQ(selectedRow(), 2);
    clickRow(6, Qt::ControlModifier);
    EXPECT_EQ(rows(), untickedRows({"师门任务", "运镖任务", "百炼任务", "天道令任务", "帮派任务",
                                    "聚宝阁任务", "试炼之路"}));
}

// The modifiers must be Ctrl and nothing else; Ctrl together with Shift or Alt counts as a plain
// click.
TEST_F(SettingsWindowTest, ClicksWithoutCtrlOrWithAnotherModifierOnlySelect) {
    open();
    const auto initial = rows();
    const Qt::KeyboardModifiers others[] = {Qt::NoModifier, Qt::ControlModifier | Qt::ShiftModifier,
                                            Qt::ControlModifier | Qt::AltModifier};
    for (Qt::KeyboardModifiers modifiers : others) {
        // With Ctrl alone, rows 1 and 4 clicked in turn would be a move, so an unchanged order
        // shows that these modifiers do not start one.
        clickRow(1, modifiers);
        clickRow(4, modifiers);
        clickRow(4, modifiers);
        EXPECT_EQ(rows(), initial);
        EXPECT_EQ(selectedRow(), 4);
        EXPECT_EQ(dialog_->moveSource(), -1);
    }
    // A picked row stays picked across a click that only selects.
    clickRow(1, Qt::ControlModifier);
    clickRow(4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rows(), initial);
    EXPECT_EQ(dialog_->moveSource(), 1);
}

// The second 师门任务 is dropped, which leaves six names, and the missing 试炼之路 makes seven again.
// Saving renumbers the rows without a gap, so 任务3 becomes 聚宝阁任务.
TEST_F(SettingsWindowTest, NameListedTwiceIsShownOnceAndKeepsItsTick) {
    store(
        "[任务列表]\r\n任务1=师门任务\r\n任务2=运镖任务\r\n任务3=师门任务\r\n"
        "任务4=聚宝阁任务\r\n任务5=百炼任务\r\n任务6=天道令任务\r\n任务7=帮派任务\r\n"
        "[任务]\r\n师门任务=真\r\n");
    open();
    EXPECT_EQ(rows(), (std::vector<Row>{{"师门任务", true},
                                        {"运镖任务", false},
                                        {"聚宝阁任务", false},
                                        {"百炼任务", false},
                                        {"天道令任务", false},
                                        {"帮派任务", false},
                                        {"试炼之路", false}}));
    dialog_.reset();
    EXPECT_EQ(stored("任务", "师门任务"), "真");
    EXPECT_EQ(stored("任务列表", "任务3"), "聚宝阁任务");
    EXPECT_EQ(stored("任务列表", "任务7"), "试炼之路");
}

TEST_F(SettingsWindowTest, CtrlClickBelowTheRowsDoesNothing) {
    open();
    const auto initial = rows();
    QListWidget* l = list();
    const QPoint below(20, l->viewport()->height() - 5);
    // Confirms that the point really is empty space; if the rows filled the list, the click would
    // pick a row and the test would prove something else.
    ASSERT_EQ(l->itemAt(below), nullptr);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ControlModifier, below);
    EXPECT_EQ(dialog_->moveSource(), -1);
    clickRow(3, Qt::ControlModifier);
    // With row 3 picked, a Ctrl click on empty space is not taken as a drop at the end, and the
    // pick is kept.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ControlModifier, below);
    EXPECT_EQ(rows(), initial);
    EXPECT_EQ(dialog_->moveSource(), 3);
}

TEST_F(SettingsWindowTest, TickButtonsTickAndUntickEveryRow) {
    // 圣兽山 makes it eight rows, so the buttons are shown to reach a row beyond the defaults too,
    // starting from a mix of ticked and unticked rows.
    store("[任务列表]\r\n任务1=圣兽山\r\n[任务]\r\n师门任务=真\r\n");
    open();
    press("全选");
    for (const Row& row : rows()) EXPECT_TRUE(row.ticked) << row.text.toStdString();
    EXPECT_EQ(rows().size(), 8u);
    press("取消选择");
    for (const Row& row : rows()) EXPECT_FALSE(row.ticked) << row.text.toStdString();
}

TEST_F(SettingsWindowTest, ClosingSavesWhatTheUserChoseAndBindsThePluginWithIt) {
    store("[配置]\r\n操作系统=Win7\r\n优先使用筋斗云=假\r\n");
    open();
    auto* os = find<QComboBox>("操作系统");
    os->setFocus();
    // The items are Win7 and XP in that order, so one step down from the stored Win7 gives XP.
    QTest::keyClick(os, Qt::Key_Down);
    EXPECT_EQ(os->currentText(), "XP");
    auto* death = find<QComboBox>("角色死亡处理");
    death->setFocus();
    // End jumps to the last of the three items, 原地健康复活.
    QTest::keyClick(death, Qt::Key_End);

    QTest::mouseClick(find<QCheckBox>("优先使用筋斗云"), Qt::LeftButton);
    QTest::mouseClick(find<QCheckBox>("自动到仓库取宝图"), Qt::LeftButton);
    QTest::mouseClick(find<QCheckBox>("任务栏显示图标"), Qt::LeftButton);
    auto* stage = find<QLineEdit>("试炼之路关数");
    QTest::mouseClick(stage, Qt::LeftButton);
    QTest::keyClicks(stage, "12a ");
    QTest::keyClick(stage, Qt::Key_Return);  // must not press a list button
    clickRow(0);
    // QDialog can pass Return on to a push button. With row 0 selected a stray press of 下降 would
    // reorder the list, which the first Return, sent with no row selected, could not reveal.
    QTest::keyClick(stage, Qt::Key_Return);
    EXPECT_EQ(rows(), untickedRows(kDefaults));

    execAndCloseWithEscape();

    EXPECT_EQ(plugin_.binds, 1);
    EXPECT_EQ(plugin_.dictionaries, std::vector<std::string>{"0:" + dir_ + "/Plugin/xp.txt"});
    // Closing copies the choices into the running game's state as well as into the file.
    EXPECT_TRUE(game_->state.preferSomersaultCloud);
    EXPECT_TRUE(game_->state.useWarehouseMaps);
    EXPECT_EQ(stored("配置", "操作系统"), "XP");
    EXPECT_EQ(stored("配置", "角色死亡处理"), "原地健康复活");
    EXPECT_EQ(stored("配置", "任务栏显示图标"), "假");
    // The stage takes digits only: what else was typed is not stored.
    EXPECT_EQ(stored("配置", "试炼之路关数"), "12");
    EXPECT_NE(fileBytes(path_).find(gbk("试炼之路关数=12\r\n")), std::string::npos);
}

// The list's menu, opened as a right click opens it, and one of its items
// clicked; false when the menu does not offer it.
bool chooseFromListMenu(QListWidget* list, QPoint at, const QString& item) {
    // Sent straight to the viewport, as a right click would arrive. The menu has to be opened
    // without blocking, because the code below runs only after sendEvent returns and expects to
    // find the menu still open.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return false;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QAction* action : menu->actions()) {
        if (action->text() != item) continue;
        // Action rectangles are relative to the menu, so the click is sent to the menu itself.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(action).center());
        return true;
    }
    // An open popup would remain the active one and take the input meant for the next step, so the
    // menu is closed even when the item was not found.
    menu->close();
    return false;
}

// 圣兽山 is put on the list and taken off it from the list's menu; the
// default names cannot be taken off.
TEST_F(SettingsWindowTest, HolyBeastIsAddedAndRemovedFromTheListsMenu) {
    store("[任务]\r\n圣兽山=真\r\n");
    open();
    QListWidget* l = list();
    const QPoint onFirstRow = l->visualItemRect(l->item(0)).center();
    // The row clicked is 师门任务, a default name, so the menu must not offer to remove it.
    EXPECT_FALSE(chooseFromListMenu(l, onFirstRow, "移除“师门任务”"));
    ASSERT_TRUE(chooseFromListMenu(l, onFirstRow, "添加“圣兽山”"));
    std::vector<Row> expected = untickedRows(kDefaults);
    expected.push_back({"圣兽山", true});
    EXPECT_EQ(rows(), expected);
    // The added row goes to the end, index 7 after the seven defaults, takes its stored tick and
    // becomes the selected row.
    EXPECT_EQ(selectedRow(), 7);
    // Once it is there, it is not offered again.
    EXPECT_FALSE(chooseFromListMenu(l, onFirstRow, "添加“圣兽山”"));
    clickRow(7);
    // One step up changes 圣兽山 with 试炼之路, so they are saved as 任务7 and 任务8.
    press("上升");
    execAndCloseWithEscape();
    EXPECT_EQ(stored("任务列表", "任务7"), "圣兽山");
    EXPECT_EQ(stored("任务列表", "任务8"), "试炼之路");
    EXPECT_EQ(stored("任务", "圣兽山"), "真");

    open();
    // The earlier pointer belonged to the window that was closed, so the list is looked up again.
    l = list();
    ASSERT_EQ(rows()[6], (Row{"圣兽山", true}));
    ASSERT_TRUE(chooseFromListMenu(l, l->visualItemRect(l->item(6)).center(), "移除“圣兽山”"));
    EXPECT_EQ(rows(), untickedRows(kDefaults));
    execAndCloseWithEscape();
    // The runner no longer finds it anywhere on the list.
    EXPECT_EQ(stored("任务列表", "任务7"), "试炼之路");
    // The list shrank from eight rows to seven, so the leftover position is written as an empty
    // value. Left alone, 任务8 would still name 试炼之路, which now stands at 任务7.
    EXPECT_EQ(stored("任务列表", "任务8"), "");
    open();
    EXPECT_EQ(rows(), untickedRows(kDefaults));
}

// The same with a real right click and a real click on the menu's item,
// under a window manager.
TEST_F(SettingsWindowTest, HolyBeastIsAddedWithARealRightClickUnderAWindowManager) {
    WindowManager manager("openbox");
    ASSERT_TRUE(manager.running()) << manager.error().toStdString();
    open();
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    QListWidget* l = list();
    // xdotool works in screen coordinates, unlike the QTest clicks, which are relative to a
    // widget.
    const QPoint at = l->viewport()->mapToGlobal(l->visualItemRect(l->item(2)).center());
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(at.x()),
                                            QString::number(at.y()), "click", "3"}),
              0);
    QMenu* menu = nullptr;
    // The click arrives through the X server, so the menu appears some time after xdotool has
    // returned and has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
    }));
    // On a default row the only entry is the one that adds 圣兽山.
    ASSERT_EQ(menu->actions().size(), 1);
    QTest::qWait(100);
    const QPoint item = menu->mapToGlobal(menu->actionGeometry(menu->actions().front()).center());
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(item.x()),
                                            QString::number(item.y()), "click", "1"}),
              0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return l->count() == 8; }));
    // No file was stored here, so there is no tick to take over and the new row is unticked.
    EXPECT_EQ(rows().back(), (Row{"圣兽山", false}));
}

// A drop-down's stored value that is none of its items is shown as it is and
// written back unchanged, unless the user picks an item; a stored item is
// selected, the death handling's too.
TEST_F(SettingsWindowTest, UnknownChoiceIsKeptUntilTheUserPicksAnItem) {
    store("[配置]\r\n操作系统=win7\r\n角色死亡处理=原地复活\r\n");
    open();
    auto* os = find<QComboBox>("操作系统");
    // Items are matched by exact case, so win7 is not Win7. No item is selected and the stored
    // text appears as the placeholder, from which it can be written back.
    EXPECT_EQ(os->currentIndex(), -1);
    EXPECT_EQ(os->placeholderText(), "win7");
    EXPECT_EQ(find<QComboBox>("角色死亡处理")->currentText(), "原地复活");
    dialog_.reset();
    EXPECT_EQ(stored("配置", "操作系统"), "win7");
    EXPECT_EQ(stored("配置", "角色死亡处理"), "原地复活");
    // Anything but exactly "Win7" selects the XP dictionary.
    EXPECT_EQ(plugin_.dictionaries, std::vector<std::string>{"0:" + dir_ + "/Plugin/xp.txt"});

    open();
    os = find<QComboBox>("操作系统");
    os->setFocus();
    // With no item selected, Down goes to the first one, Win7, and from then on the user's choice
    // replaces the stored text.
    QTest::keyClick(os, Qt::Key_Down);
    ASSERT_EQ(os->currentText(), "Win7");
    dialog_.reset();
    EXPECT_EQ(stored("配置", "操作系统"), "Win7");
}

// "辅助设置已保存" goes to the journal when a value changed, not at every close.
TEST_F(SettingsWindowTest, SavedIsJournaledOnlyWhenAValueChanged) {
    // The clock is fixed so that todayPath() names the same journal file throughout, even if the
    // test runs across midnight.
    Journal journal(dir_ + "/logs", [] { return std::int64_t{1'800'000'000'000}; });
    game_->journal = &journal;
    auto savedLines = [&] {
        // Lines may still be waiting to be written, so the journal is flushed before its file is
        // read.
        journal.flush();
        const std::string text = fileBytes(journal.todayPath());
        int count = 0;
        for (auto at = text.find("辅助设置已保存"); at != std::string::npos;
             at = text.find("辅助设置已保存", at + 1))
            ++count;
        return count;
    };
    // The first close writes a new file: the readers' values change.
    open();
    execAndCloseWithEscape();
    EXPECT_EQ(savedLines(), 1);
    const std::string first = fileBytes(path_);
    open();
    execAndCloseWithEscape();
    // The second close finds nothing different from the file, so the count stays at one and the
    // file keeps the same bytes.
    EXPECT_EQ(savedLines(), 1);
    EXPECT_EQ(fileBytes(path_), first);
    // Moving a row is a change.
    open();
    clickRow(1);
    press("上升");
    execAndCloseWithEscape();
    EXPECT_EQ(savedLines(), 2);
    // A ticked box and the same box unticked again is none.
    open();
    QTest::mouseClick(find<QCheckBox>("自动帮派福利"), Qt::LeftButton);
    QTest::mouseClick(find<QCheckBox>("自动帮派福利"), Qt::LeftButton);
    execAndCloseWithEscape();
    // What counts is the value at closing compared with the stored one, not whether a control was
    // touched in between.
    EXPECT_EQ(savedLines(), 2);
    // The journal is local to this test while the game belongs to the fixture, so the pointer is
    // cleared before the journal is destroyed.
    game_->journal = nullptr;
}

// A save that fails is told while the window closes, and journaled; it is
// not called saved.
TEST_F(SettingsWindowTest, FailedSaveIsToldAndNotCalledSaved) {
    Journal journal(dir_ + "/logs", [] { return std::int64_t{1'800'000'000'000}; });
    game_->journal = &journal;
    // A folder where Config.ini should be: nothing can be written.
    ASSERT_EQ(::mkdir(path_.c_str(), 0755), 0);
    open();
    // Gives the window a real change to save, so the failure concerns something the user would
    // lose.
    QTest::mouseClick(find<QCheckBox>("自动帮派福利"), Qt::LeftButton);
    execAndCloseWithEscape();
    // Exactly one message, although many values could not be written.
    ASSERT_EQ(shell_.calls.size(), 1u);
    EXPECT_NE(shell_.calls.front().find("辅助设置未能保存"), std::string::npos)
        << shell_.calls.front();
    journal.flush();
    const std::string text = fileBytes(journal.todayPath());
    EXPECT_NE(text.find("辅助设置未能保存"), std::string::npos) << text;
    // The journal must carry the failure alone; a line claiming success would contradict it.
    EXPECT_EQ(text.find("辅助设置已保存"), std::string::npos) << text;
    game_->journal = nullptr;
}

// The lines the window could not take as they stand are named once, with
// what it used instead, in one message after the window shows.
TEST_F(SettingsWindowTest, UnclearLinesAreToldOnceWithWhatWasUsed) {
    store("[配置]\r\n自动领取登录奖励=true\r\n操作系统=win7\r\n自动帮派福利=真\r\n");
    open();
    // The message comes from the event loop after the window has shown, so it is waited for rather
    // than expected right after open().
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell_.calls.empty(); }, 2000));
    ASSERT_EQ(shell_.calls.size(), 1u);
    const std::string& box = shell_.calls.front();
    // A reverse search limited to position 0 is a test for the prefix: the call recorded must be a
    // message box.
    EXPECT_EQ(box.rfind("box ", 0), 0u) << box;
    EXPECT_NE(box.find("第2行 “自动领取登录奖励=true”：只有“真”表示是，按“假”（不勾选）处理"),
              std::string::npos)
        << box;
    EXPECT_NE(box.find("第3行 “操作系统=win7”"), std::string::npos) << box;
    EXPECT_EQ(box.find("自动帮派福利"), std::string::npos) << box;
    EXPECT_FALSE(find<QCheckBox>("自动领取登录奖励")->isChecked());
    execAndCloseWithEscape();
    // The kept drop-down value is not told again.
    open();
    // Time for a second message to turn up if there were one. Closing replaced true with 假, and
    // win7 is still in the file but was already reported.
    QTest::qWait(100);
    EXPECT_EQ(shell_.calls.size(), 1u);
}

// A GBK file re-saved by an editor that replaced the bytes it could not read:
// the damaged lines are named and the window shows the defaults.
TEST_F(SettingsWindowTest, FileResavedWithReplacedBytesIsToldAndShowsTheDefaults) {
    // Each byte from 0x80 up becomes the three bytes of U+FFFD, while ASCII bytes, including the
    // brackets, equals signs and line ends, are kept. The lines keep their shape, but their names
    // can no longer be recognised.
    std::string damaged;
    for (char c : gbk("[配置]\r\n使用和平模式挂机=假\r\n[任务]\r\n师门任务=真\r\n"))
        damaged += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\xEF\xBF\xBD";
    {
        std::ofstream out(path_, std::ios::binary);
        out << damaged;
    }
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell_.calls.empty(); }, 2000));
    ASSERT_EQ(shell_.calls.size(), 1u);
    // Both section headers and both settings are damaged, which makes four lines.
    EXPECT_NE(shell_.calls.front().find("4 行"), std::string::npos) << shell_.calls.front();
    EXPECT_NE(shell_.calls.front().find("编码"), std::string::npos) << shell_.calls.front();
    // The file held 假 for this box before it was damaged, so a tick shows that the default was
    // used and not the old value.
    EXPECT_TRUE(find<QCheckBox>("使用和平模式挂机")->isChecked());
    EXPECT_EQ(rows(), untickedRows(kDefaults));
    dialog_.reset();
    // The damaged lines stay as they were, ahead of what the window wrote.
    EXPECT_EQ(fileBytes(path_).rfind(damaged, 0), 0u);
}

// Where the form puts one control, measured from its parent in the form. The actual widget may sit
// deeper in the tree, as long as that parent is one of its ancestors.
struct Placement {
    const char* name;
    const char* parent;  // object name of the form's parent, an ancestor of the widget
    QRect geometry;
    const char* text;  // nullptr: not compared
};

// The single place for the expected layout and captions. A null text is for controls whose content
// is checked elsewhere or that have no caption; 标签6 has its own rule about height in the test
// below.
const Placement kPlacements[] = {
    {"选择夹1", "SettingsWindow", {-8, 0, 608, 368}, nullptr},
    {"分组框1", "选择夹1", {10, 24, 200, 336}, "任务选择"},
    {"任务选择列表", "分组框1", {8, 16, 100, 310}, nullptr},
    {"标签5", "分组框1", {113, 8, 53, 24}, "小提示："},
    {"标签6",
     "分组框1",
     {111, 28, 86, 76},
     "按住CTRL键\n鼠标单击选中要移动的项目\n移动到指定的位置再次单击鼠标\n完成项目移动\n"},
    {"上升", "分组框1", {112, 176, 80, 32}, "↑↑↑"},
    {"下降", "分组框1", {112, 215, 80, 32}, "↓↓↓"},
    {"全选", "分组框1", {112, 254, 80, 32}, "全    选"},
    {"取消选择", "分组框1", {112, 293, 80, 32}, "取消选择"},
    {"分组框2", "选择夹1", {217, 24, 384, 336}, "辅助设置"},
    {"标签1", "分组框2", {8, 16, 80, 24}, "师门任务颜色"},
    {"标签7", "分组框2", {90, 16, 88, 24}, "橙>>紫>>蓝>>绿"},
    {"标签2", "分组框2", {8, 40, 80, 24}, "运镖任务颜色"},
    {"标签8", "分组框2", {90, 40, 88, 24}, "橙>>紫>>蓝>>绿"},
    {"标签3", "分组框2", {8, 64, 80, 24}, "试炼之路关数"},
    {"试炼之路关数", "分组框2", {90, 68, 50, 20}, nullptr},
    {"标签4", "分组框2", {200, 12, 80, 24}, "角色死亡处理"},
    {"角色死亡处理", "分组框2", {280, 16, 100, 20}, nullptr},
    {"标签9", "分组框2", {200, 40, 80, 24}, "操作系统"},
    {"操作系统", "分组框2", {280, 40, 100, 20}, nullptr},
    {"自动领取登录奖励", "分组框2", {8, 88, 167, 24}, "自动领取登录奖励(强化石)"},
    {"自动领取离线经验", "分组框2", {8, 112, 150, 24}, "自动领取离线经验"},
    {"自动领取副本补偿", "分组框2", {8, 136, 150, 24}, "自动领取副本补偿"},
    {"自动帮派福利", "分组框2", {8, 160, 150, 24}, "自动帮派福利"},
    {"自动帮派祈福", "分组框2", {8, 184, 150, 24}, "自动帮派祈福"},
    {"自动关闭聊天窗口", "分组框2", {8, 208, 150, 24}, "自动关闭聊天窗口"},
    {"自动隐藏其它人物", "分组框2", {8, 232, 150, 24}, "自动隐藏其它人物"},
    {"任务栏显示图标", "分组框2", {8, 256, 167, 24}, "任务栏显示图标[需要重启]"},
    {"自动到仓库取宝图", "分组框2", {8, 280, 119, 24}, "自动到仓库取宝图"},
    {"优先使用筋斗云", "分组框2", {200, 64, 150, 24}, "优先使用筋斗云"},
    {"使用和平模式挂机", "分组框2", {200, 88, 150, 24}, "使用和平模式挂机"},
    {"自动领取在线奖励", "分组框2", {200, 112, 150, 24}, "自动领取在线奖励"},
    {"自动喂养宠物", "分组框2", {200, 136, 150, 24}, "自动喂养宠物"},
    {"自动购买宠物口粮", "分组框2", {200, 160, 150, 24}, "自动购买宠物口粮"},
    {"自动修炼静脉", "分组框2", {200, 184, 150, 24}, "自动修炼静脉"},
    {"自动学习升级技能", "分组框2", {200, 208, 150, 24}, "自动学习升级技能"},
    {"自动宠物砸蛋", "SettingsWindow", {408, 256, 160, 24}, "自动宠物砸蛋(出战宠物)"},
};

TEST_F(SettingsWindowTest, ControlsSitWhereTheFormPutsThem) {
    open();
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        QWidget* w = find<QWidget>(p.name);
        ASSERT_NE(w, nullptr);
        // The dialog is the root of the search, so findChild would not return it and it is handled
        // separately. Comparing through std::string compares the characters and not the two
        // pointers.
        auto* formParent = p.parent == std::string("SettingsWindow")
                               ? dialog_.get()
                               : dialog_->findChild<QWidget*>(QString::fromUtf8(p.parent));
        ASSERT_NE(formParent, nullptr);
        EXPECT_TRUE(formParent->isAncestorOf(w));
        // The position is mapped through the layers in between to the form's parent, because a
        // widget's own geometry is relative only to its direct parent.
        QRect placed(w->mapTo(formParent, QPoint(0, 0)), w->size());
        // The hint may grow downward into the form's free space below it.
        if (p.name == std::string("标签6") && placed.height() > p.geometry.height())
            placed.setHeight(p.geometry.height());
        EXPECT_EQ(placed, p.geometry);
        EXPECT_TRUE(w->isVisible());
        if (!p.text) continue;
        QString text;
        // Word joiners keep words whole where a label wraps; they draw nothing.
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text().remove(QChar(0x2060));
        // Check boxes and push buttons share this base class, so one cast covers both.
        if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w)) text = group->title();
        EXPECT_EQ(text.toStdString(), p.text);
    }
    auto* tabs = find<QTabWidget>("选择夹1");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "挂机任务");
    EXPECT_EQ(tabs->tabText(1), "设置说明");
    // The order matters as well as the names, since the keyboard tests reach items by position
    // with Down and End.
    const QStringList deathItems = {"回城复活", "原地复活", "原地健康复活"};
    auto* death = find<QComboBox>("角色死亡处理");
    ASSERT_EQ(death->count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(death->itemText(i), deathItems[i]);
    auto* os = find<QComboBox>("操作系统");
    ASSERT_EQ(os->count(), 2);
    EXPECT_EQ(os->itemText(0), "Win7");
    EXPECT_EQ(os->itemText(1), "XP");

    // The explanation page hides the option groups; the first page brings them back.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      tabs->tabBar()->tabRect(1).center());
    EXPECT_EQ(tabs->currentIndex(), 1);
    // isVisible() takes the ancestors into account, so a group counts as hidden once its page is
    // no longer the current one.
    EXPECT_FALSE(find<QGroupBox>("分组框1")->isVisible());
    EXPECT_FALSE(find<QGroupBox>("分组框2")->isVisible());
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      tabs->tabBar()->tabRect(0).center());
    EXPECT_TRUE(find<QGroupBox>("分组框1")->isVisible());
}

}  // namespace
