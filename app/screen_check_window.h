#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/layout_changes.h"
#include "core/geometry.h"
#include "vision/image.h"

class FrozenPageView;
class MagnifierView;
class PluginDataPanel;
class QListWidget;
class QPushButton;
struct Repair;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
struct ClickPlace;
struct EntryOutcome;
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
// The page is scaled to fit, with an enlarged view of the pixels round the
// pointer; the window fits a 1280 x 1024 screen. Its second page keeps the
// user's shots of named screens (画面库) and runs 体检 over them: every entry
// over the shots of its screens, near misses marked, and a moved area
// proposed for a target found near its old place, accepted with one click.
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
    MagnifierView& magnifier() { return *magnifier_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Arrow keys move the selected entry's area or click place by 1 pixel,
    // with Shift by 10.
    void keyPressEvent(QKeyEvent* event) override;
    // Asks before layout edits not saved are lost.
    void closeEvent(QCloseEvent* event) override;

private:
    // The list's columns.
    enum Column { Name, Description, Result, Place, Time, Changed };
    // A list row of a click place holds the place's index under this role;
    // a search's row its outcome's index under Qt::UserRole.
    static constexpr int kPlaceRole = Qt::UserRole + 1;

    QWidget* buildSidePanel();
    QWidget* buildLibraryPage();
    // The layout editing (screen_check_layout.cpp).
    QWidget* buildLayoutBox(QWidget* parent);
    void readLayoutChanges();
    void restoreChanges(const std::string& text);
    QString selectedName() const;
    const EntryOutcome* outcomeOf(std::string_view name) const;
    std::optional<Point> placeOnPage(const ClickPlace& place) const;
    QString placeText(const ClickPlace& place) const;
    void showLayoutEntry();
    bool applyChange(const QString& name, const std::string& field,
                     const std::vector<std::string>& value);
    void searchWithEdits();
    void nudge(int dx, int dy);
    void useDraggedArea();
    void resetSelectedEntry();
    void saveLayout();
    void fitToScreen();
    void showFrame(const Image& frame);
    void saveShot();
    void showShots();
    void viewShot();
    void deleteShot();
    void runHealth();
    void acceptProposal();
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
    MagnifierView* magnifier_ = nullptr;
    QComboBox* shotScreen_ = nullptr;
    QListWidget* shots_ = nullptr;
    QTreeWidget* health_ = nullptr;
    QLabel* healthStatus_ = nullptr;
    QPushButton* accept_ = nullptr;
    std::vector<Repair> proposals_;
    bool fitted_ = false;
    // The layout's changes as edited, and whether they differ from the file.
    LayoutChangeSet changes_;
    bool unsaved_ = false;
    bool layoutEditable_ = true;
    QString layoutError_;
    std::string layoutStamp_;
    bool showingEntry_ = false;
    QLabel* editEntry_ = nullptr;
    QComboBox* editTarget_ = nullptr;
    QPushButton* useDrag_ = nullptr;
    QLineEdit* format_ = nullptr;
    QDoubleSpinBox* similarity_ = nullptr;
    QPushButton* resetEntry_ = nullptr;
    QPushButton* saveLayout_ = nullptr;
    QTimer timer_;
};
