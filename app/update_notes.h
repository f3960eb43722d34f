#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// "更新说明": the program's change log, 升级日志.txt in the run directory,
// opened in the text editor the desktop has for plain text, or else shown in
// a window of the program.
class UpdateNotes {
public:
    // The desktop entry id that `xdg-mime query default text/plain` names,
    // when that entry is installed in one of the desktop's application
    // folders ($XDG_DATA_HOME and $XDG_DATA_DIRS); otherwise empty.
    static QString plainTextEditor();

    // Opens the file in that editor through xdg-open (an argument list, no
    // shell). False when there is no such editor or xdg-open cannot start.
    static bool openInEditor(const QString& path);
};

// The change log in a read-only window, for desktops without a plain-text
// editor. A missing or unreadable file is said in the window.
class UpdateNotesWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateNotesWindow(const QString& path, QWidget* parent = nullptr);

    QString shownText() const;

private:
    QPlainTextEdit* text_ = nullptr;
};
