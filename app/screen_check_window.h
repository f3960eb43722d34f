#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "vision/image.h"

class FrozenPageView;
class PluginDataPanel;
class QCheckBox;
class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class ScreenCheck;
struct EntryOutcome;
struct Search;

// 画面检查: the page frozen as it is, every search of the routines run on it
// and drawn over it (green: found, with the found box; red: not found, over
// its area), a list of the entries with their results and times, filtered by
// routine and screen, and the tools that make the Plugin data from the page.
class ScreenCheckWindow : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        // The folder that holds Plugin/.
        std::string runDir;
        // The client area as it is now.
        std::function<Image()> capture;
        // The dictionary the settings select.
        std::function<std::string()> dictionaryPath;
        // Whether a mode runs: the timed refresh only works then.
        std::function<bool()> modeRunning;
    };

    explicit ScreenCheckWindow(Sources sources, QWidget* parent = nullptr);
    ~ScreenCheckWindow() override;

    // Freezes the page anew and runs every entry on it.
    void refresh();
    ScreenCheck& check() { return *check_; }
    FrozenPageView& view() { return *view_; }

private:
    QWidget* buildSidePanel();
    void fillFilters();
    void showOutcomes();
    void showRow(QTreeWidgetItem* row, const EntryOutcome& outcome);
    void applyFilters();
    void showMarks();
    void selectEntry();
    void searchAllAgain();
    void showMessage(const QString& text, bool error);
    const Search* selectedEntry() const;

    Sources sources_;
    std::unique_ptr<ScreenCheck> check_;
    FrozenPageView* view_ = nullptr;
    PluginDataPanel* panel_ = nullptr;
    QComboBox* routineFilter_ = nullptr;
    QComboBox* screenFilter_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QCheckBox* everySecond_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer timer_;
};
