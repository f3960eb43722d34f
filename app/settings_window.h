#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
struct Game;

// The settings window: the user ticks and orders the daily quests and sets
// every option. Loads everything from Config.ini when created and, whatever
// closes it, saves everything when it is closed (or destroyed without being
// closed), then binds the plugin again.
// Open it modally: SettingsWindow dialog(game, mainWindow); dialog.exec();
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    SettingsWindow(Game& game, QWidget* parent);
    ~SettingsWindow() override;

    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // The quest names in their default order, separated by "|".
    static const QString DefaultQuestOrder;

    void loadSettings();
    // Saves everything. The window runs it when it is closed, or when it is
    // destroyed without having been closed.
    void saveSettings();

    // The list's ordering commands, acting on the selected row.
    void moveRowUp();
    void moveRowDown();
    // A left click with CTRL (and no other modifier) on a row, which is then
    // the selected one: the first picks the row to move, the second drops it
    // directly above the row clicked.
    void moveRowByCtrlClick();
    void tickAll(bool ticked);

    // Names the runner knows that are not on the list (the list always holds
    // the default names).
    QStringList addableQuests() const;
    // Appends a name of addableQuests() with its stored tick, selected.
    bool addQuest(const QString& name);
    // Removes the row of a name that is not a default name.
    bool removeQuest(const QString& name);

    int moveSource() const { return moveSource_; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int selectedRow() const;
    void insertRow(int at, const QString& text, bool ticked);
    QListWidgetItem* firstRowWithText(const QString& text) const;
    bool hasRow(const QString& text) const;
    void selectFirstRowWithText(const QString& text);
    void tellUnclearLines();
    void showListMenu(const QPoint& at);

    Game& game_;
    int moveSource_ = -1;

    QListWidget* questList_ = nullptr;
    // The drop-downs whose stored value is none of their items, with it.
    QHash<QString, QString> unmatchedChoices_;
    // The last position of "任务列表" that was read with a name.
    int shownPositions_ = 0;
    bool reviewed_ = false;
    bool saved_ = false;
    bool saveFailed_ = false;
};
