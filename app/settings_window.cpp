#include "app/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <exception>
#include <vector>

#include "app/settings_form.h"
#include "assistant/quests/quest_table.h"
#include "automation/game.h"
#include "core/journal.h"
#include "core/journal_kinds.h"
#include "core/shell.h"
#include "settings/config_review.h"
#include "settings/option_keys.h"
#include "settings/settings_file.h"

const QString SettingsWindow::DefaultQuestOrder =
    QStringLiteral("师门任务|运镖任务|聚宝阁任务|百炼任务|天道令任务|帮派任务|试炼之路");

namespace {

constexpr char kQuestOrder[] = "任务列表";
constexpr char kQuestTicks[] = "任务";

std::string toStd(const QString& s) { return s.toStdString(); }
QString fromStd(const std::string& s) { return QString::fromStdString(s); }
QString fromView(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString positionKey(int position) { return QStringLiteral("任务") + QString::number(position); }

// The names the task runner knows, in the order it compares them.
QStringList knownQuestNames() {
    QStringList names;
    for (const QuestEntry& entry : questTable()) names << fromView(entry.name);
    return names;
}

std::vector<std::string_view> knownQuestNameViews() {
    std::vector<std::string_view> names;
    for (const QuestEntry& entry : questTable()) names.push_back(entry.name);
    return names;
}

}  // namespace

SettingsWindow::SettingsWindow(Game& game, QWidget* parent) : QDialog(parent), game_(game) {
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QStringLiteral("辅助设置"));
    // Modal to the main window only, so that the restore window still
    // answers while the main window is put away.
    setWindowModality(Qt::WindowModal);
    auto* form = new SettingsForm(*this);
    questList_ = form->questList();
    questList_->viewport()->installEventFilter(this);
    questList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(questList_, &QListWidget::customContextMenuRequested, this,
            &SettingsWindow::showListMenu);
    connect(form->button("上升"), &QPushButton::clicked, this, &SettingsWindow::moveRowUp);
    connect(form->button("下降"), &QPushButton::clicked, this, &SettingsWindow::moveRowDown);
    connect(form->button("全选"), &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(form->button("取消选择"), &QPushButton::clicked, this, [this] { tickAll(false); });
    loadSettings();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (reviewed_) return;
    reviewed_ = true;
    // After the window has been drawn, so that the user sees what it shows.
    QTimer::singleShot(0, this, &SettingsWindow::tellUnclearLines);
}

// Tells the user which lines of the file the window could not take as they
// stand and what it used instead; each line once while the program runs, so
// that a value kept as it was does not bring the message back at every
// opening.
void SettingsWindow::tellUnclearLines() {
    static QSet<QString> told;
    std::vector<UnclearLine> fresh;
    const std::vector<std::string_view> names = knownQuestNameViews();
    for (UnclearLine& line : unclearLinesOfFile(game_.settings.path(), names)) {
        const QString id =
            fromStd(game_.settings.path() + "\n" + std::to_string(line.number) + "\n" + line.text);
        if (told.contains(id)) continue;
        told.insert(id);
        fresh.push_back(std::move(line));
    }
    if (!fresh.empty()) game_.shell.messageBox(describeUnclearLines(fresh));
}

// Closing the window saves, so that a save that fails can still be told
// while the window is there.
void SettingsWindow::done(int result) {
    if (!saved_) {
        saveSettings();
        if (saveFailed_)
            game_.shell.messageBox("辅助设置未能保存：无法写入 " + game_.settings.path() +
                                   "。本次的修改没有保存，辅助仍按文件中原来的设置运行。");
    }
    QDialog::done(result);
}

SettingsWindow::~SettingsWindow() {
    // A window destroyed without being closed (the program ends) keeps the
    // settings here. A destructor must not throw; Stopped is not an
    // std::exception and is never raised on the UI thread.
    if (saved_) return;
    try {
        saveSettings();
    } catch (const std::exception&) {
    }
}

void SettingsWindow::loadSettings() {
    SettingsFile& settings = game_.settings;
    auto read = [&](std::string_view section, const QString& key, std::string_view fallback) {
        return fromStd(settings.readSetting(section, toStd(key), fallback));
    };

    questList_->clear();
    shownPositions_ = 0;
    const QStringList defaults = DefaultQuestOrder.split(QLatin1Char('|'));
    const QStringList known = knownQuestNames();
    // As many positions as the runner knows names: a list that holds each of
    // them once is read back whole.
    for (int p = 1; p <= known.size(); ++p) {
        const QString name = read(kQuestOrder, positionKey(p), "");
        if (name.isEmpty()) continue;
        shownPositions_ = p;
        // A name listed twice by hand is shown once: its tick is stored per
        // name, so a second row would overwrite the first one's tick on saving.
        if (!hasRow(name)) insertRow(questList_->count(), name, false);
    }
    // Every name the runner knows gets its stored tick; the default names are
    // always on the list.
    for (const QString& name : known) {
        const bool ticked = options::isTicked(settings, toStd(name));
        if (QListWidgetItem* row = firstRowWithText(name)) {
            if (ticked) row->setCheckState(Qt::Checked);
        } else if (defaults.contains(name)) {
            insertRow(questList_->count(), name, ticked);
        }
    }

    unmatchedChoices_.clear();
    for (const options::Key* key : options::inReadOrder()) {
        const QString name = fromView(key->name);
        const QString value = read(options::kSection, name, key->windowDefault);
        switch (key->kind) {
            case options::Kind::Flag:
                findChild<QCheckBox*>(name)->setChecked(value == fromView(options::kTrue));
                break;
            case options::Kind::Number:
                findChild<QLineEdit*>(name)->setText(value);
                break;
            case options::Kind::Choice: {
                auto* box = findChild<QComboBox*>(name);
                const int index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
                box->setCurrentIndex(index);
                // A value that is none of the items is shown as it is and
                // kept until the user picks an item.
                if (index < 0) {
                    unmatchedChoices_.insert(name, value);
                    box->setPlaceholderText(value);
                }
                break;
            }
        }
        findChild<QWidget*>(name)->setEnabled(!key->fixed);
    }
    moveSource_ = -1;
}

void SettingsWindow::saveSettings() {
    std::vector<SettingsFile::Item> items;
    const int rows = questList_->count();
    for (int row = 0; row < rows; ++row) {
        const QListWidgetItem* item = questList_->item(row);
        const std::string name = toStd(item->text());
        items.push_back({kQuestOrder, toStd(positionKey(row + 1)), name});
        items.push_back(
            {kQuestTicks, name,
             std::string(item->checkState() == Qt::Checked ? options::kTrue : options::kFalse)});
    }
    // Positions that were shown and whose rows the user removed are emptied,
    // so that the runner no longer finds them there.
    for (int p = rows + 1; p <= shownPositions_; ++p)
        items.push_back({kQuestOrder, toStd(positionKey(p)), ""});

    const std::string section(options::kSection);
    for (const options::Key* key : options::inWriteOrder()) {
        const QString name = fromView(key->name);
        QString value;
        switch (key->kind) {
            case options::Kind::Flag:
                value = fromView(findChild<QCheckBox*>(name)->isChecked() ? options::kTrue
                                                                          : options::kFalse);
                break;
            case options::Kind::Number:
                value = findChild<QLineEdit*>(name)->text();
                break;
            case options::Kind::Choice: {
                const auto* box = findChild<QComboBox*>(name);
                value =
                    box->currentIndex() < 0 ? unmatchedChoices_.value(name) : box->currentText();
                break;
            }
        }
        items.push_back({section, toStd(name), toStd(value)});
    }

    // One replacement of the file: a crash leaves the old settings or the new.
    const SettingsFile::WriteResult result = game_.settings.writeSettings(items);
    saved_ = true;
    saveFailed_ = result == SettingsFile::WriteResult::Failed;
    bindPlugin(game_);
    if (game_.journal == nullptr) return;
    if (result == SettingsFile::WriteResult::Written)
        game_.journal->record(journal_kind::kSettings, "辅助设置已保存");
    if (result == SettingsFile::WriteResult::Failed)
        game_.journal->record(journal_kind::kSettings,
                              "辅助设置未能保存：无法写入 " + game_.settings.path());
}

int SettingsWindow::selectedRow() const {
    const QList<QListWidgetItem*> selected = questList_->selectedItems();
    return selected.isEmpty() ? -1 : questList_->row(selected.first());
}

void SettingsWindow::insertRow(int at, const QString& text, bool ticked) {
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    questList_->insertItem(at, item);
}

QListWidgetItem* SettingsWindow::firstRowWithText(const QString& text) const {
    for (int i = 0; i < questList_->count(); ++i)
        if (questList_->item(i)->text() == text) return questList_->item(i);
    return nullptr;
}

bool SettingsWindow::hasRow(const QString& text) const { return firstRowWithText(text) != nullptr; }

void SettingsWindow::selectFirstRowWithText(const QString& text) {
    if (QListWidgetItem* row = firstRowWithText(text)) questList_->setCurrentItem(row);
}

void SettingsWindow::moveRowUp() {
    const int r = selectedRow();
    if (r <= 0) return;
    const QListWidgetItem* source = questList_->item(r);
    const QString text = source->text();
    insertRow(r - 1, text, source->checkState() == Qt::Checked);
    delete questList_->takeItem(r + 1);
    selectFirstRowWithText(text);
}

void SettingsWindow::moveRowDown() {
    const int r = selectedRow();
    if (r < 0 || r >= questList_->count() - 1) return;
    const QListWidgetItem* source = questList_->item(r);
    const QString text = source->text();
    insertRow(r + 2, text, source->checkState() == Qt::Checked);
    delete questList_->takeItem(r);
    selectFirstRowWithText(text);
}

void SettingsWindow::moveRowByCtrlClick() {
    const int selected = selectedRow();
    if (selected < 0) return;
    if (moveSource_ == -1) {
        moveSource_ = selected;
        return;
    }
    const int t = selected;
    if (t == moveSource_) return;
    if (moveSource_ >= questList_->count()) {
        moveSource_ = -1;
        return;
    }
    const QListWidgetItem* source = questList_->item(moveSource_);
    insertRow(t, source->text(), source->checkState() == Qt::Checked);
    delete questList_->takeItem(t < moveSource_ ? moveSource_ + 1 : moveSource_);
    moveSource_ = -1;
}

QStringList SettingsWindow::addableQuests() const {
    QStringList names;
    for (const QString& name : knownQuestNames())
        if (!hasRow(name)) names << name;
    return names;
}

bool SettingsWindow::addQuest(const QString& name) {
    if (!addableQuests().contains(name)) return false;
    const bool ticked = options::isTicked(game_.settings, toStd(name));
    insertRow(questList_->count(), name, ticked);
    selectFirstRowWithText(name);
    return true;
}

bool SettingsWindow::removeQuest(const QString& name) {
    // The default names always stay on the list.
    if (DefaultQuestOrder.split(QLatin1Char('|')).contains(name)) return false;
    QListWidgetItem* row = firstRowWithText(name);
    if (row == nullptr) return false;
    delete questList_->takeItem(questList_->row(row));
    // The rows below have moved: a picked row would no longer be the one picked.
    moveSource_ = -1;
    return true;
}

void SettingsWindow::showListMenu(const QPoint& at) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("任务列表菜单"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& name : addableQuests())
        menu->addAction(QStringLiteral("添加“%1”").arg(name), this,
                        [this, name] { addQuest(name); });
    if (const QListWidgetItem* row = questList_->itemAt(at)) {
        const QString name = row->text();
        if (!DefaultQuestOrder.split(QLatin1Char('|')).contains(name))
            menu->addAction(QStringLiteral("移除“%1”").arg(name), this,
                            [this, name] { removeQuest(name); });
    }
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(questList_->viewport()->mapToGlobal(at));
}

void SettingsWindow::tickAll(bool ticked) {
    for (int i = 0; i < questList_->count(); ++i)
        questList_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == questList_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            // A click with CTRL selects the row under the pointer as a plain
            // click does (the list would otherwise toggle the selection off);
            // with CTRL alone it then moves.
            if (QListWidgetItem* item = questList_->itemAt(mouse->position().toPoint())) {
                questList_->setCurrentItem(item);
                if (mouse->modifiers() == Qt::ControlModifier) moveRowByCtrlClick();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
