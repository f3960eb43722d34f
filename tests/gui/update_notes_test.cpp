// "更新说明": the change log opens in the desktop's plain-text editor when one
// is registered and installed, and in a window of the program otherwise. The
// desktop is made of temporary XDG folders; the editor is a script of ours
// that records its arguments. Needs xdg-utils and a display.
#include "app/update_notes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_window.h"
#include "app/program.h"
#include "test_page.h"

namespace {

// A failed ASSERT leaves only this helper, not the test that called it; the test is marked failed
// but runs on.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A desktop of its own: data and config folders, and a text editor entry
// that is installed or not and registered for text/plain or not (an
// installed entry that declares text/plain counts as registered).
struct TemporaryDesktop {
    // Must stay declared before record, whose initialiser already uses the folder's path.
    QTemporaryDir root;
    QString record = root.path() + "/opened.txt";
    QStringList names{"XDG_DATA_HOME",   "XDG_DATA_DIRS",       "XDG_CONFIG_HOME",
                      "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"};
    // Parallel to names by index. A null entry means the variable was unset, which differs from
    // set but empty.
    QList<QByteArray> saved;

    // The variables belong to the whole process, and child processes inherit them by default. The
    // old values are therefore read first, before any is overwritten.
    TemporaryDesktop(bool registered, bool installed) {
        for (const QString& name : names) saved << qgetenv(name.toLatin1());
        qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
        qputenv("XDG_DATA_DIRS", (root.path() + "/system-data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (root.path() + "/system-config").toUtf8());
        // Without these two names, the desktop session running the tests does not steer the lookup
        // by its own name.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");
        QDir().mkpath(root.path() + "/system-data/applications");
        QDir().mkpath(root.path() + "/system-config");
        const QString editor = root.path() + "/bin/record-editor";
        // The script's printf repeats its format, writing the argument count and then one argument
        // per line. Writing to a .tmp file and renaming it means that once the record exists it is
        // complete, so a test may read it as soon as it appears.
        writeFile(editor, QString("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp' && "
                                  "mv '%1.tmp' '%1'\n")
                              .arg(record)
                              .toUtf8());
        // A newly written file has no execute permission, and the desktop entry runs this script
        // directly.
        QFile(editor).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (installed) {
            // QString::arg fills only the numbered markers, so %f survives into the entry, where
            // it stands for a single file to open.
            writeFile(root.path() + "/data/applications/test-editor.desktop",
                      QString("[Desktop Entry]\nType=Application\nName=Test editor\n"
                              "Exec=%1 %f\n%2")
                          .arg(editor, registered ? "MimeType=text/plain;\n" : "")
                          .toUtf8());
        }
        // Independent of installed: with registered true and installed false, the default names an
        // entry that does not exist.
        if (registered) {
            writeFile(root.path() + "/config/mimeapps.list",
                      "[Default Applications]\ntext/plain=test-editor.desktop\n");
        }
    }
    ~TemporaryDesktop() {
        for (int i = 0; i < names.size(); ++i) {
            // A variable that was unset is removed again; setting it to an empty value would leave
            // a different environment for later tests.
            if (saved[i].isNull())
                qunsetenv(names[i].toLatin1());
            else
                qputenv(names[i].toLatin1(), saved[i]);
        }
    }
};

// The text must match exactly, since callers trigger the result without a null check. Each
// top-level action must have a menu.
QAction* findItem(MainWindow& window, const QString& text) {
    for (QAction* top : window.menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->text() == text) return a;
    return nullptr;
}

// Hidden windows are skipped, so null means that none is visible, not that none exists.
UpdateNotesWindow* shownNotesWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* notes = qobject_cast<UpdateNotesWindow*>(w); notes && notes->isVisible())
            return notes;
    return nullptr;
}

const QByteArray kLog = "网游辅助 升级日志\n\n1.0.0\n- 第一个版本\n";

struct Desktop {
    const char* name;
    bool registered;
    bool installed;
};

void PrintTo(const Desktop& d, std::ostream* os) { *os << d.name; }

struct UpdateNotesOnDesktop : ::testing::TestWithParam<Desktop> {};

TEST_P(UpdateNotesOnDesktop, OpensInTheEditorOrElseInAWindowWithoutAShell) {
    const Desktop& d = GetParam();
    // Declared before program so that the environment is in place when the program starts and is
    // restored only after the program is destroyed.
    TemporaryDesktop desktop(d.registered, d.installed);
    // A run directory whose name a shell would act on.
    TempRunDir base;
    // Passed unquoted through a shell, this name would split at its spaces and run touch, leaving
    // a file named pwned that the last checks look for.
    const QString runDir = QString::fromStdString(base.path()) + "/run dir $(touch pwned);x";
    ASSERT_TRUE(QDir().mkpath(runDir));
    writeFile(runDir + "/升级日志.txt", kLog);

    AppOptions options;
    options.runDir = runDir;
    Program program(options);
    program.window().show();
    findItem(program.window(), "更新说明")->trigger();

    const bool editor = d.registered && d.installed;
    EXPECT_EQ(UpdateNotes::plainTextEditor(), editor ? "test-editor.desktop" : "");
    if (editor) {
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(desktop.record); }, 15000));
        QFile file(desktop.record);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The leading 1 proves the path arrived as one argument; split at the three spaces in the
        // folder name it would be recorded as four. SkipEmptyParts drops the empty piece after the
        // final newline.
        EXPECT_EQ(QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts),
                  (QStringList{"1", runDir + "/升级日志.txt"}));
        EXPECT_EQ(shownNotesWindow(), nullptr);
    } else {
        ASSERT_TRUE(waitUntil([] { return shownNotesWindow() != nullptr; }, 5000));
        EXPECT_EQ(shownNotesWindow()->shownText(), QString::fromUtf8(kLog));
        // Chosen again, the one window comes to the front.
        findItem(program.window(), "更新说明")->trigger();
        // Counts hidden windows too, unlike shownNotesWindow, so a second window is noticed even
        // if it is not showing.
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows += qobject_cast<UpdateNotesWindow*>(w) != nullptr;
        EXPECT_EQ(windows, 1);
        // An editor would run as a separate process, so it gets time to write its record before
        // the absence is checked.
        QTest::qWait(300);
        EXPECT_FALSE(QFile::exists(desktop.record));
    }
    // A relative touch lands in the shell's working directory, which could be the inherited one or
    // the run directory, so both are checked.
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
    EXPECT_FALSE(QFile::exists(runDir + "/pwned"));
}

// The names become part of the test names, where only letters, digits and underscores are allowed.
INSTANTIATE_TEST_SUITE_P(, UpdateNotesOnDesktop,
                         ::testing::Values(Desktop{"EditorRegistered", true, true},
                                           Desktop{"NoEditorRegistered", false, true},
                                           Desktop{"RegisteredEditorNotInstalled", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds the window directly, without a Program or a desktop: a log that cannot be found must
// yield a message containing its folder, not an empty window.
TEST(UpdateNotesWindow, MissingLogIsSaidInTheWindow) {
    QTemporaryDir dir;
    UpdateNotesWindow window(dir.path() + "/升级日志.txt");
    EXPECT_TRUE(window.shownText().startsWith("找不到更新说明："))
        << window.shownText().toStdString();
    EXPECT_TRUE(window.shownText().contains(dir.path()));
}

// The log that ships has a section for the version being built.
TEST(ShippedChangeLog, HasASectionForThisVersion) {
    QFile file(CHANGE_LOG_PATH);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The version is escaped so that its dots match only dots. MultilineOption lets ^ and $ match
    // at each line, so the heading must fill a whole line: the version, then a date of 4, 2 and 2
    // digits in full-width brackets. A version mentioned within a sentence does not count.
    const QRegularExpression section(
        "^" + QRegularExpression::escape(PROGRAM_VERSION) + "（\\d{4}-\\d{2}-\\d{2}）$",
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(section.match(text).hasMatch()) << text.left(300).toStdString();
}

}  // namespace
