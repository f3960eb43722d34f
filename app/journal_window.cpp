/*
 * Follows a text file by polling: every 500 ms readNewLines asks for the current path, reads the
 * bytes past offset_ and turns each finished line into a row that carries the line's picture name,
 * if it has one. Selecting a row loads that picture from the journal's folder. offset_, partial_
 * and the rows belong to path_ and are reset together when it changes.
 */
#include "app/journal_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/journal_line.h"

namespace {
constexpr int kFollowMs = 500;
// Rows kept in the window; older ones leave the top.
constexpr int kMaxRows = 20000;
}  // namespace

JournalWindow::JournalWindow(std::function<std::string()> todayPath, QWidget* parent)
    : QDialog(parent), todayPath_(std::move(todayPath)) {
    setObjectName("查看日志");
    setWindowTitle("查看日志");
    resize(900, 600);
    lines_ = new QListWidget;
    lines_->setObjectName("日志行");
    picture_ = new QLabel;
    picture_->setObjectName("日志图片");
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumHeight(120);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(lines_);
    split->addWidget(picture_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    connect(lines_, &QListWidget::currentRowChanged, this, &JournalWindow::showPictureOfRow);
    connect(&follow_, &QTimer::timeout, this, &JournalWindow::readNewLines);
    readNewLines();
    follow_.start(kFollowMs);
}

void JournalWindow::readNewLines() {
    const std::string path = todayPath_();
    if (path != path_) {
        // A new day: its own file from the start.
        path_ = path;
        offset_ = 0;
        partial_.clear();
        lines_->clear();
        picture_->clear();
    }
    QFile file(QString::fromStdString(path_));
    if (!file.open(QIODevice::ReadOnly) || file.size() <= offset_) return;
    file.seek(offset_);
    const QByteArray added = file.readAll();
    // Counts the bytes really read, as the file may have grown since its size was asked.
    offset_ += added.size();
    // An unfinished line waits here as bytes: of ab, a line break and cd, only ab becomes a row.
    // Decoding whole lines keeps a UTF-8 character intact when two reads split it.
    partial_ += added;
    // Has to be asked before rows are added, since they raise the maximum. A reader who has
    // scrolled up is not pulled down.
    const bool atBottom =
        lines_->verticalScrollBar()->value() == lines_->verticalScrollBar()->maximum();
    qsizetype end;
    while ((end = partial_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
        // Only the shown copy loses its tabs; parse gets the line as written.
        auto* item = new QListWidgetItem(QString(line).replace('\t', "  "));
        if (const auto parsed = JournalLine::parse(line.toStdString());
            parsed && !parsed->picture.empty())
            item->setData(Qt::UserRole, QString::fromStdString(parsed->picture));
        lines_->addItem(item);
    }
    while (lines_->count() > kMaxRows) delete lines_->takeItem(0);
    if (atBottom) lines_->scrollToBottom();
}

void JournalWindow::showPictureOfRow(int row) {
    QListWidgetItem* item = lines_->item(row);
    // Without a current row, row is -1 and item gives null, which clears the picture just as a
    // line without one does.
    const QString name = item ? item->data(Qt::UserRole).toString() : QString();
    if (name.isEmpty()) {
        picture_->clear();
        return;
    }
    const QString path = QFileInfo(QString::fromStdString(path_)).dir().filePath(name);
    const QPixmap pixmap(path);
    if (pixmap.isNull()) {
        picture_->setText("图片已删除: " + name);
        return;
    }
    picture_->setPixmap(
        pixmap.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
