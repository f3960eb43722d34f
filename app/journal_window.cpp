/*
 * Shows the journal, one file per day, as filtered rows with their pictures, and exports chosen
 * days as a report. The shown file is read piece by piece: path_, offset_ and partial_ together
 * say how far, so they and the rows must be reset together whenever the file changes. A timer
 * repeats the read while today's file is followed, and that same read notices when the day
 * changes. Filters only hide rows, so changing them reads nothing again.
 */
#include "app/journal_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/journal_labels.h"
#include "core/journal_line.h"
#include "core/report_archive.h"

namespace {
constexpr int kFollowMs = 500;
// Rows kept in the window; older ones leave the top.
constexpr int kMaxRows = 20000;
// Data kept on each row for the filter and the picture lookup. A line that could not be parsed has
// neither, so choosing any kind hides it.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kPictureRole = Qt::UserRole;

// The kinds a player filters by, in the order of a run.
constexpr const char* kKinds[] = {"status",  "start",    "stop",   "game",     "page",
                                  "monitor", "reward",   "dig",    "message",  "watchdog",
                                  "error",   "settings", "notify", "schedule", "refused"};

// The first 19 characters of the time reach to the second in ISO form; a shorter time is taken
// whole. The text filter searches this finished row, so the labels can be found as well.
QString rowText(const JournalLine& line) {
    QString text = QString::fromStdString(line.time.substr(0, 19)) + "  " +
                   QString::fromStdString(journalKindLabel(line.kind)) + "  " +
                   QString::fromStdString(line.text);
    if (!line.reason.empty())
        text += "  （" + QString::fromStdString(journalReasonLabel(line.reason)) + "）";
    if (!line.picture.empty()) text += "  [图片]";
    return text;
}
}  // namespace

JournalWindow::JournalWindow(std::function<std::string()> todayPath, QWidget* parent)
    : JournalWindow(std::move(todayPath), ReportSources{}, parent) {}

JournalWindow::JournalWindow(std::function<std::string()> todayPath, ReportSources report,
                             QWidget* parent)
    : QDialog(parent), todayPath_(std::move(todayPath)), report_(std::move(report)) {
    setObjectName("查看日志");
    setWindowTitle("查看日志");
    resize(900, 600);
    day_ = new QComboBox;
    day_->setObjectName("日志日期");
    // Keeps the box's width independent of its entries; a date with the today mark has 14
    // characters, within the minimum of 16.
    day_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    day_->setMinimumContentsLength(16);
    kind_ = new QComboBox;
    kind_->setObjectName("日志类别");
    kind_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The empty string as data is what applyFilter reads as "no kind chosen".
    kind_->addItem("全部类别", QString());
    for (const char* kind : kKinds)
        kind_->addItem(QString::fromStdString(journalKindLabel(kind)), QString(kind));
    find_ = new QLineEdit;
    find_->setObjectName("日志查找");
    find_->setPlaceholderText("查找文字");
    find_->setClearButtonEnabled(true);
    auto* full = new QPushButton("查看原图");
    full->setObjectName("查看原图");
    auto* exportButton = new QPushButton("导出报告…");
    exportButton->setObjectName("导出报告");
    exportButton->setEnabled(!report_.runDir.empty());
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("日期"));
    bar->addWidget(day_);
    bar->addWidget(new QLabel("类别"));
    bar->addWidget(kind_);
    bar->addWidget(find_, 1);
    bar->addWidget(full);
    bar->addWidget(exportButton);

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
    layout->addLayout(bar);
    layout->addWidget(split);

    connect(lines_, &QListWidget::currentRowChanged, this, &JournalWindow::showPictureOfRow);
    connect(lines_, &QListWidget::itemDoubleClicked, this, &JournalWindow::openFullPicture);
    connect(full, &QPushButton::clicked, this, &JournalWindow::openFullPicture);
    connect(exportButton, &QPushButton::clicked, this, &JournalWindow::chooseAndExport);
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(find_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(&follow_, &QTimer::timeout, this, [this] {
        if (following_) readNewLines();
    });
    fillDays();
    // Connected after the first fill, so that only a later change of the day leads to showDay.
    connect(day_, &QComboBox::currentIndexChanged, this,
            [this] { showDay(day_->currentData().toString()); });
    // No day has gone through showDay yet, so today's path can only come from the following_
    // branch of readNewLines.
    readNewLines();
    follow_.start(kFollowMs);
}

QString JournalWindow::todayName() const {
    return QFileInfo(QString::fromStdString(todayPath_())).fileName();
}

// Today comes first even if its file does not exist yet; the other days come from the files beside
// it. Runs again whenever the followed day changes.
void JournalWindow::fillDays() {
    const QFileInfo today(QString::fromStdString(todayPath_()));
    // The day is the file name's date: "journal-YYYY-MM-DD.log".
    const QString todayDay = today.completeBaseName().right(10);
    QStringList days{todayDay};
    const QDir logs = today.dir();
    for (const QString& name : logs.entryList({"journal-*.log"}, QDir::Files, QDir::Name)) {
        // The last ten characters of "journal-2024-05-03" are "2024-05-03".
        const QString day = QFileInfo(name).completeBaseName().right(10);
        if (!days.contains(day)) days.append(day);
    }
    // Today stays in front, and the list holds at least that entry, so begin() + 1 is valid. Dates
    // of fixed width sort as text, here newest first.
    std::sort(days.begin() + 1, days.end(), std::greater<QString>());
    // Clearing and refilling changes the current index, which would call showDay in the middle of
    // the rebuild. The first entry added becomes current, so the box ends on today.
    const QSignalBlocker block(day_);
    day_->clear();
    for (const QString& day : days) day_->addItem(day == todayDay ? day + "（今天）" : day, day);
}

void JournalWindow::showDay(const QString& day) {
    const QFileInfo today(QString::fromStdString(todayPath_()));
    const QString name = "journal-" + day + ".log";
    // Any other day is read once here and then left alone by the timer.
    following_ = name == today.fileName();
    path_ = today.dir().filePath(name).toStdString();
    // Together with partial_: a kept offset would start the new file in its middle, and a kept
    // remainder would be glued to its first line.
    offset_ = 0;
    partial_.clear();
    lines_->clear();
    picture_->clear();
    readNewLines();
}

// Takes the bytes from offset_ to the end of the file, turns complete lines into rows and keeps
// the rest in partial_. After "abc\nde" the offset is 6, "abc" is a row and "de" waits; a later
// "f\n" completes "def".
void JournalWindow::readNewLines() {
    if (following_) {
        const std::string path = todayPath_();
        if (path != path_) {
            // A new day: its own file from the start.
            path_ = path;
            offset_ = 0;
            partial_.clear();
            lines_->clear();
            picture_->clear();
            fillDays();
        }
    }
    QFile file(QString::fromStdString(path_));
    // A file that is missing or has not grown is no error; the next tick tries again.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= offset_) return;
    file.seek(offset_);
    const QByteArray added = file.readAll();
    // Counts what was really read, as the file may have grown since its size was asked.
    offset_ += added.size();
    partial_ += added;
    // Has to be asked before rows are added, since they move the maximum. Someone who has scrolled
    // up keeps their place.
    const bool atBottom =
        lines_->verticalScrollBar()->value() == lines_->verticalScrollBar()->maximum();
    qsizetype end;
    while ((end = partial_.indexOf('\n')) >= 0) {
        // Decoding waits for the whole line, so a UTF-8 character split between two reads stays
        // intact.
        const QString line = QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
        auto* item = new QListWidgetItem;
        if (const auto parsed = JournalLine::parse(line.toStdString())) {
            item->setText(rowText(*parsed));
            item->setData(kKindRole, QString::fromStdString(parsed->kind));
            if (!parsed->picture.empty())
                item->setData(kPictureRole, QString::fromStdString(parsed->picture));
        } else {
            // A line in another form is still shown, with its tabs widened, rather than dropped.
            item->setText(QString(line).replace('\t', "  "));
        }
        lines_->addItem(item);
        // New rows must obey the filter already set, without a pass over the whole list.
        applyFilter(item);
    }
    while (lines_->count() > kMaxRows) delete lines_->takeItem(0);
    if (atBottom) lines_->scrollToBottom();
}

void JournalWindow::applyFilter() {
    for (int row = 0; row < lines_->count(); ++row) applyFilter(lines_->item(row));
}

// Both conditions must hold: the kind exactly, the text anywhere in the row in either case. Hidden
// rows stay in the list and still count towards kMaxRows.
void JournalWindow::applyFilter(QListWidgetItem* item) {
    const QString kind = kind_->currentData().toString();
    const QString text = find_->text().trimmed();
    const bool shown = (kind.isEmpty() || item->data(kKindRole).toString() == kind) &&
                       (text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive));
    item->setHidden(!shown);
}

QString JournalWindow::picturePath(QListWidgetItem* item) const {
    // item is null when no row is current; the result is then an empty path, as for a row without
    // a picture.
    const QString name = item ? item->data(kPictureRole).toString() : QString();
    // Only a file beside the journal, whatever a line names.
    if (name.isEmpty() || name.contains('/')) return {};
    return QFileInfo(QString::fromStdString(path_)).dir().filePath(name);
}

// Clearing the list can report row -1, for which item() gives null; picturePath accepts that.
void JournalWindow::showPictureOfRow(int row) {
    QListWidgetItem* item = lines_->item(row);
    const QString path = picturePath(item);
    if (path.isEmpty()) {
        picture_->clear();
        return;
    }
    const QPixmap pixmap(path);
    if (pixmap.isNull()) {
        picture_->setText("图片已删除: " + QFileInfo(path).fileName());
        return;
    }
    // Fitted to the label's size at this moment, larger or smaller: a 400x300 picture in an
    // 800x150 label becomes 200x150.
    picture_->setPixmap(
        pixmap.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void JournalWindow::openFullPicture() {
    const QString path = picturePath(lines_->currentItem());
    const QPixmap pixmap(path);
    // An empty path also loads as a null pixmap, so this one test covers a row without a picture
    // and a file that cannot be read.
    if (pixmap.isNull()) return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName("原图");
    dialog->setWindowTitle(QFileInfo(path).fileName());
    // The dialog is shown without blocking and no pointer to it is kept, so it has to free itself
    // on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel;
    label->setObjectName("原图图片");
    label->setPixmap(pixmap);
    auto* scroll = new QScrollArea;
    scroll->setWidget(label);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(scroll);
    // The extra 40 leaves room for margins and frame. A 300x200 picture opens at 340x240, a
    // 1920x1080 one at the cap of 1260x980 with scroll bars.
    dialog->resize(std::min(pixmap.width() + 40, 1260), std::min(pixmap.height() + 40, 980));
    dialog->show();
}

// Returns a sentence for the user in either case, the error or the success text, so the caller can
// show it unchecked.
QString JournalWindow::exportReport(const QStringList& days, const QString& target) {
    ReportRequest request;
    request.runDir = report_.runDir;
    for (const QString& day : days) request.days.push_back(day.toStdString());
    request.extraFiles = report_.extraFiles;
    // Asked for at each export, so it is the value of that moment; calling an unset function would
    // throw, hence the empty string.
    request.secret = report_.secret ? report_.secret() : std::string();
    request.target = target.toStdString();
    const ReportResult result = writeReport(request);
    if (!result.ok) return QString::fromStdString(result.error);
    return QString("报告已导出到 %1（%2 个文件）。").arg(target).arg(result.entries.size());
}

void JournalWindow::chooseAndExport() {
    // The days to send: the shown one preselected.
    QDialog choose(this);
    choose.setObjectName("选择导出日期");
    choose.setWindowTitle("导出报告");
    auto* list = new QListWidget;
    list->setObjectName("导出日期");
    for (int i = 0; i < day_->count(); ++i) {
        auto* item = new QListWidgetItem(day_->itemText(i), list);
        // The visible text may carry the today mark; the plain date is kept as data for the
        // request and the file name.
        item->setData(Qt::UserRole, day_->itemData(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i == day_->currentIndex() ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &choose, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &choose, &QDialog::reject);
    auto* layout = new QVBoxLayout(&choose);
    layout->addWidget(new QLabel("选择要导出的日子（日志、图片和设置，不含通知网址）："));
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (choose.exec() != QDialog::Accepted) return;
    // Collected in the order of the day box, today first and then newest to oldest, so front()
    // below is the latest ticked day and names the archive.
    QStringList days;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            days.append(list->item(i)->data(Qt::UserRole).toString());
    }
    // Nothing ticked ends quietly, like a cancel, and so does an empty target from the file
    // dialog.
    if (days.isEmpty()) return;
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QString target = QFileDialog::getSaveFileName(
        this, "导出报告", QDir(home).filePath("辅助报告-" + days.front() + ".zip"),
        "压缩包 (*.zip)");
    if (target.isEmpty()) return;
    QMessageBox::information(this, "导出报告", exportReport(days, target));
}
