/*
 * Finds the desktop's default handler for plain text and passes a file to the desktop opener, or
 * shows the file's text in a read-only dialog. openInEditor repeats the lookup on each call and
 * launches nothing unless it yields an installed entry. The lookup blocks the calling thread while
 * xdg-mime runs. The dialog reads its file once, in the constructor, so later changes to the file
 * do not appear.
 */
#include "app/update_notes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QVBoxLayout>

namespace {
// xdg-mime is a short shell script; it never takes this long.
constexpr int kQueryTimeoutMs = 5000;

QStringList applicationFolders() {
    QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // An unset, empty or relative value falls back to the home folder.
    if (!dataHome.startsWith('/')) dataHome = QDir::homePath() + "/.local/share";
    QString dataDirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS"));
    if (dataDirs.isEmpty()) dataDirs = "/usr/local/share:/usr/share";
    QStringList folders{dataHome + "/applications"};
    for (const QString& dir : dataDirs.split(':', Qt::SkipEmptyParts)) {
        if (dir.startsWith('/')) folders << dir + "/applications";
    }
    return folders;
}

// A desktop entry id names a file of an applications folder; a "-" in it may
// stand for a subfolder ("kde-kate.desktop" is kde/kate.desktop).
bool entryInstalled(const QString& id) {
    QStringList candidates{id};
    // Each candidate has one dash replaced: "a-b-c.desktop" adds "a/b-c.desktop" and
    // "a-b/c.desktop", but not "a/b/c.desktop". A leading dash ends the loop at once.
    for (int i = id.indexOf('-'); i > 0; i = id.indexOf('-', i + 1)) {
        QString nested = id;
        nested[i] = '/';
        candidates << nested;
    }
    for (const QString& folder : applicationFolders())
        for (const QString& name : candidates)
            if (QFileInfo(folder + "/" + name).isFile()) return true;
    return false;
}
}  // namespace

QString UpdateNotes::plainTextEditor() {
    QProcess query;
    query.start("xdg-mime", {"query", "default", "text/plain"});
    if (!query.waitForStarted(kQueryTimeoutMs) || !query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        // kill() does not wait, so the process is given time to end before query is destroyed.
        query.waitForFinished(kQueryTimeoutMs);
        return "";
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return "";
    const QString id = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    // Empty output fails the suffix test; a slash would let the id leave the folders that
    // entryInstalled joins it to.
    if (!id.endsWith(".desktop") || id.contains('/') || id.contains('\n')) return "";
    return entryInstalled(id) ? id : "";
}

bool UpdateNotes::openInEditor(const QString& path) {
    if (plainTextEditor().isEmpty()) return false;
    // True means that xdg-open started, not that an editor showed the file.
    return QProcess::startDetached("xdg-open", {path});
}

UpdateNotesWindow::UpdateNotesWindow(const QString& path, QWidget* parent) : QDialog(parent) {
    setObjectName("更新说明");
    setWindowTitle("更新说明");
    resize(640, 480);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("更新说明内容");
    text_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        text_->setPlainText(QString::fromUtf8(file.readAll()));
    } else {
        text_->setPlainText("找不到更新说明：" + QDir::toNativeSeparators(path) + "\n" +
                            file.errorString());
    }
}

QString UpdateNotesWindow::shownText() const { return text_->toPlainText(); }
