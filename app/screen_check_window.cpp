/*
 * Freezes one picture of the page, runs the layout's searches on it and shows the outcomes as list
 * rows and as marks on the page. A live capture and a library shot both go through showFrame: the
 * picture is set, the searches run, and showOutcomes refills the list, the filters, the marks and
 * the edit fields. Rows hold indexes into the outcomes or the click places, so a run must be
 * followed by a refill. After a change to the layout file the edits are read again, then the
 * layout is reloaded, run and shown. Messages share one label, so the last one written stands.
 */
#include "app/screen_check_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>

#include "app/frozen_page_view.h"
#include "app/magnifier_view.h"
#include "app/plugin_data_panel.h"
#include "automation/health_check.h"
#include "automation/layout_file.h"
#include "automation/plugin_files.h"
#include "automation/screen_check.h"
#include "automation/screen_library.h"
#include "automation/screen_recognition.h"
#include "catalogue/screen_names.h"
#include "catalogue/search_catalogue.h"
#include "vision/bmp.h"

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The first item of both filters, and the value applyFilters compares with to let each row
// through.
const QString kAll = "全部";

// The columns of the health table, in the order of its header labels. buildLibraryPage rearranges
// them on screen, but these numbers stay valid for reading and writing cells. runHealth colours
// from the first to the last, so a new column belongs between them.
enum HealthColumn { HEntry, HDescription, HState, HScore, HShot, HProposal };

// "福利面板（welfare）": the player's name and the one shot files and
// dictmaker use.
QString screenLabel(std::string_view screen) {
    const std::string_view name = screenDisplayName(screen);
    // A screen whose display name equals its code name is shown once, without the brackets.
    return name == screen ? qs(screen) : qs(name) + "（" + qs(screen) + "）";
}

QString shownText(const std::vector<std::string>& screens) {
    // With no screen recognised, the wording is left to screensText; otherwise the labels are
    // joined into one line.
    if (screens.empty()) return qs(screensText(screens));
    QStringList names;
    for (const std::string& s : screens) names << screenLabel(s);
    return "此画面：" + names.join("、");
}

QString resultText(const EntryOutcome& o) {
    const SearchResult& r = o.result;
    // Comes first, because found is no verdict on a search that did not run: it would read as a
    // plain miss.
    if (!r.ran) return "未运行（基点未找到）";
    // These two kinds add the text of their result, in a miss as well, so that the user can see
    // what was there instead.
    if (o.search->kind == SearchKind::Read || o.search->kind == SearchKind::Pixel)
        return (r.found ? "找到：" : "未找到：") + QString::fromStdString(r.text);
    return r.found ? "找到" : "未找到";
}

}  // namespace

// The parameter has been moved from once sources_ is set, so check_ takes the folder from the
// member. This needs sources_ to be declared before check_, since members are set up in the order
// of their declaration.
ScreenCheckWindow::ScreenCheckWindow(Sources sources, QWidget* parent)
    : QWidget(parent, Qt::Window),
      sources_(std::move(sources)),
      check_(std::make_unique<ScreenCheck>(sources_.runDir)) {
    setObjectName("画面检查");
    setWindowTitle("画面检查");
    // Created before the magnifier and the side panel, which are both given a reference to it.
    view_ = new FrozenPageView(this);
    magnifier_ = new MagnifierView(*view_, this);
    auto* pageColumn = new QVBoxLayout;
    pageColumn->addWidget(view_, 1);
    auto* below = new QHBoxLayout;
    below->addWidget(magnifier_);
    auto* help = new QLabel(
        "放大镜：跟随鼠标显示画面上的像素，下方是坐标和颜色。取色时点放大镜里的格子，"
        "取到的就是那一个像素。",
        this);
    help->setWordWrap(true);
    below->addWidget(help, 1);
    pageColumn->addLayout(below);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(pageColumn, 1);
    layout->addWidget(buildSidePanel());
    // A first fit, before the window manager has added its frame; showEvent has it done again.
    fitToScreen();
    // A click on the page or the magnifier takes the focus off the list, which uses the arrow keys
    // itself to change rows.
    view_->setFocusPolicy(Qt::ClickFocus);
    magnifier_->setFocusPolicy(Qt::ClickFocus);
    // Must come before the first refresh, which ends in showLayoutEntry and there needs to know
    // whether the layout can be edited and whether edits are unsaved.
    readLayoutChanges();
    connect(magnifier_, &MagnifierView::pixelClicked, view_, &FrozenPageView::pickAt);

    // With no modeRunning given, each tick refreshes. With one, the timer keeps ticking but the
    // page stays frozen while it returns false.
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!sources_.modeRunning || sources_.modeRunning()) refresh();
    });
    connect(everySecond_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            timer_.start(1000);
        else
            timer_.stop();
    });
    refresh();
}

// Defined here, where ScreenCheck is a complete type, as the unique_ptr needs it to be in order to
// delete it.
ScreenCheckWindow::~ScreenCheckWindow() = default;

// Builds the right hand column from top to bottom. The list comes before the layout box, whose
// methods read the selection from it, and the signals are connected once everything they lead to
// has been created.
QWidget* ScreenCheckWindow::buildSidePanel() {
    auto* side = new QWidget(this);
    side->setFixedWidth(420);
    auto* column = new QVBoxLayout(side);
    auto* top = new QHBoxLayout;
    auto* refreshButton = new QPushButton("刷新", side);
    refreshButton->setObjectName("刷新");
    everySecond_ = new QCheckBox("运行时每秒刷新", side);
    everySecond_->setObjectName("每秒刷新");
    top->addWidget(refreshButton);
    top->addWidget(everySecond_);
    column->addLayout(top);

    auto* filters = new QHBoxLayout;
    routineFilter_ = new QComboBox(side);
    routineFilter_->setObjectName("程序筛选");
    screenFilter_ = new QComboBox(side);
    screenFilter_->setObjectName("画面筛选");
    filters->addWidget(new QLabel("程序", side));
    filters->addWidget(routineFilter_, 1);
    filters->addWidget(new QLabel("画面", side));
    filters->addWidget(screenFilter_, 1);
    column->addLayout(filters);

    list_ = new QTreeWidget(side);
    list_->setObjectName("检查列表");
    list_->setHeaderLabels({"名称", "说明", "结果", "位置", "用时(ms)", "改动"});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(list_, 2);
    auto* tabs = new QTabWidget(side);
    tabs->setObjectName("检查页");
    auto* checkPage = new QWidget(tabs);
    auto* checkColumn = new QVBoxLayout(checkPage);
    checkColumn->setContentsMargins(0, 0, 0, 0);
    // The panel works on the same check and the same page view as the window. It reports back by
    // the two signals connected below.
    panel_ = new PluginDataPanel(*check_, *view_, checkPage);
    checkColumn->addWidget(panel_);
    checkColumn->addStretch(1);
    tabs->addTab(checkPage, "图片与文字");
    tabs->addTab(buildLibraryPage(), "画面库与体检");
    auto* layoutPage = new QWidget(tabs);
    auto* layoutColumn = new QVBoxLayout(layoutPage);
    layoutColumn->setContentsMargins(0, 0, 0, 0);
    layoutColumn->addWidget(buildLayoutBox(layoutPage));
    layoutColumn->addStretch(1);
    tabs->addTab(layoutPage, "布局");
    column->addWidget(tabs, 3);
    status_ = new QLabel(side);
    status_->setObjectName("检查状态");
    status_->setWordWrap(true);
    column->addWidget(status_);

    // Filled before the signals are connected: the first item added to an empty box changes its
    // index, which would run applyFilters during construction.
    fillFilters();
    connect(refreshButton, &QPushButton::clicked, this, &ScreenCheckWindow::refresh);
    connect(routineFilter_, &QComboBox::currentIndexChanged, this,
            &ScreenCheckWindow::applyFilters);
    connect(screenFilter_, &QComboBox::currentIndexChanged, this, &ScreenCheckWindow::applyFilters);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &ScreenCheckWindow::selectEntry);
    connect(panel_, &PluginDataPanel::dataChanged, this, &ScreenCheckWindow::searchAllAgain);
    connect(panel_, &PluginDataPanel::message, this, &ScreenCheckWindow::showMessage);
    return side;
}

void ScreenCheckWindow::fillFilters() {
    routineFilter_->addItem(kAll);
    for (std::string_view routine : catalogueRoutines()) routineFilter_->addItem(qs(routine));
    QStringList screens;
    // One search can name several screens, separated by a bar: "a|b" gives a and b, and a name
    // seen before is not added twice.
    for (const Search* s : searchCatalogue())
        for (const QString& screen : qs(s->screens).split('|', Qt::SkipEmptyParts))
            if (!screens.contains(screen)) screens << screen;
    screenFilter_->addItem(kAll);
    // Going through the catalogue gives the filter its order and leaves out screens that no search
    // names. The item shows the label and keeps the code name as its data, which is what the
    // filter compares.
    for (std::string_view screen : catalogueScreens())
        if (screens.contains(qs(screen))) screenFilter_->addItem(screenLabel(screen), qs(screen));
}

// The dictionary path is asked for at each refresh, so that a changed choice takes effect, and it
// is set before showFrame runs the searches. Without a capture function an empty picture takes the
// same way.
void ScreenCheckWindow::refresh() {
    const std::string dictionary =
        sources_.dictionaryPath ? sources_.dictionaryPath() : std::string();
    check_->setDictionary(dictionary);
    panel_->setDictionaryName(QFileInfo(QString::fromStdString(dictionary)).fileName());
    showFrame(sources_.capture ? sources_.capture() : Image());
}

void ScreenCheckWindow::showFrame(const Image& frame) {
    // The searches and the view must have the same picture, or the marks would lie on a page they
    // were not found on.
    check_->setFrame(frame);
    view_->setPicture(frame);
    check_->runAll();
    showOutcomes();
    panel_->showHistory();
}

// As large as the page wants, but within the screen's free area (at most
// 1280 x 1024), over the main window if need be.
// The window manager's frame counts: once it is known (after the first
// show), the window is fitted again inside it.
void ScreenCheckWindow::fitToScreen() {
    // Falls back to the primary screen and then to a fixed size, so there is a rectangle to fit in
    // even when no screen is known.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    // What the window manager adds around the window; nothing before the first show. With 1920 x
    // 1080 free and a frame of 8 x 30 the inside becomes 1272 x 994.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize size(std::min(1280, free.width()) - frame.width(),
                     std::min(1024, free.height()) - frame.height());
    resize(size);
    // move places the outer corner, frame included, so the title bar stays within the free area.
    move(free.topLeft());
}

void ScreenCheckWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Fitting is done for the first show alone, so that hiding and showing the window later keeps
    // the size the user gave it.
    if (fitted_) return;
    fitted_ = true;
    // Waits a moment for the window manager to add its frame. With the window as its context the
    // call is dropped if the window is deleted before then.
    QTimer::singleShot(150, this, &ScreenCheckWindow::fitToScreen);
}

void ScreenCheckWindow::showOutcomes() {
    // Both selections are read before the list is cleared. The old row's index is looked up in the
    // new outcomes, so the selection is kept as long as the searches come in the same order from
    // run to run.
    const Search* selected = selectedEntry();
    const std::string selectedPlace = check_->layout().findPlace(selectedName().toStdString())
                                          ? selectedName().toStdString()
                                          : std::string();
    // Clearing and selecting rows would call selectEntry on a half filled list. The block lasts to
    // the end of the method, and the marks and edit fields are brought up to date by the calls
    // there.
    const QSignalBlocker block(list_);
    list_->clear();
    const auto& outcomes = check_->outcomes();
    int found = 0;
    double ms = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        auto* row = new QTreeWidgetItem(list_);
        // The index into the outcomes, and also the sign of a search row: a click place row has no
        // such data.
        row->setData(Name, Qt::UserRole, static_cast<int>(i));
        showRow(row, outcomes[i]);
        // Adds 1 for a find and 0 for a miss.
        found += outcomes[i].result.found;
        ms += outcomes[i].result.ms;
        if (outcomes[i].search == selected) row->setSelected(true);
    }
    // The click places, after the searches.
    const auto places = check_->layout().places();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const ClickPlace& p = places[i];
        auto* row = new QTreeWidgetItem(list_);
        // Kept under a role of its own, so that an index into the places cannot be mistaken for
        // one into the outcomes.
        row->setData(Name, kPlaceRole, static_cast<int>(i));
        row->setText(Name, qs(p.name));
        row->setText(Description, qs(p.description));
        row->setToolTip(Name, qs(p.description));
        row->setText(Result, p.kind == PlaceKind::Pitch   ? "行间距"
                             : p.kind == PlaceKind::Limit ? "界限"
                                                          : "点击位置");
        // An offset whose base was not found, and a pitch, have no position, and the cell stays
        // empty.
        const auto at = placeOnPage(p);
        row->setText(Place, at ? QString("%1,%2").arg(at->x).arg(at->y) : QString());
        if (!sameLayout(p, *Layout::defaults()->findPlace(p.name))) row->setText(Changed, "已改");
        for (int c = Name; c <= Changed; ++c) row->setForeground(c, QColor(0, 90, 160));
        if (selectedPlace == p.name) row->setSelected(true);
    }
    // Which game screens the frozen page shows, and the files that cannot
    // be read (whose entries can only come out "not found").
    QString text = shownText(screensShown(outcomes)) + "\n" +
                   QString("%1 项中找到 %2 项，共用时 %3 ms")
                       .arg(outcomes.size())
                       .arg(found)
                       .arg(ms, 0, 'f', 1);
    // A picture or dictionary that cannot be read explains misses that have nothing to do with the
    // page, so the files are named and turn the message red. Layout problems are listed below them
    // without changing the colour.
    const auto unusable = unusableCatalogueFiles(sources_.runDir, check_->dictionaryPath());
    for (const PluginFileState& file : unusable)
        text += "\n无法读取 " + qs(describePluginFile(file));
    for (const std::string& p : check_->layoutProblems()) text += "\n" + qs(p);
    showMessage(text, !unusable.empty());
    // The new rows are all visible at first. This hides those outside the filters again and ends
    // by drawing the marks, which follow the visible rows.
    applyFilters();
    showLayoutEntry();
}

void ScreenCheckWindow::showRow(QTreeWidgetItem* row, const EntryOutcome& o) {
    const SearchResult& r = o.result;
    row->setText(Name, qs(o.search->name));
    row->setText(Description, qs(o.search->description));
    row->setToolTip(Name, qs(o.search->description));
    row->setText(Result, resultText(o));
    // A search that ran may still have no point, and its numbers would then look like a real
    // place.
    row->setText(Place, r.ran && isFound(r.point) ? QString("%1,%2").arg(r.point.x).arg(r.point.y)
                                                  : QString());
    row->setText(Time, r.ran ? QString::number(r.ms, 'f', 2) : QString());
    // An entry without a default of the same name has nothing to be compared with and gets no sign
    // of a change.
    const Search* shipped = Layout::defaults()->findSearch(o.search->name);
    if (shipped && !sameLayout(*o.search, *shipped)) row->setText(Changed, "已改");
    // Grey is tested first, so a search that could not run is not shown as a red miss.
    const QColor colour = !r.ran ? Qt::gray : r.found ? QColor(0, 140, 0) : QColor(200, 0, 0);
    for (int c = Name; c <= Changed; ++c) row->setForeground(c, colour);
}

void ScreenCheckWindow::applyFilters() {
    // A routine is compared by the text shown. A screen is shown with a longer label, so its code
    // name is read from the item's data, and the first item or no item means no filter.
    const QString routine = routineFilter_->currentText();
    const QString screen =
        screenFilter_->currentIndex() <= 0 ? kAll : screenFilter_->currentData().toString();
    const auto& outcomes = check_->outcomes();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list_->topLevelItem(i);
        std::string_view ofRoutine, screens;
        bool onScreen = false;
        // Tells the two sorts of row apart: the place index is valid for click places alone, and
        // the other branch reads the outcome index.
        if (const QVariant place = row->data(Name, kPlaceRole); place.isValid()) {
            const ClickPlace& p =
                check_->layout().places()[static_cast<std::size_t>(place.toInt())];
            ofRoutine = p.routine;
            screens = p.screens;
            // Splitting compares whole names, so a filter for "ab" does not let "abc" through. A
            // place that names no screen shows up under "全部" alone.
            onScreen = screen == kAll || qs(screens).split('|').contains(screen);
        } else {
            const Search& s =
                *outcomes[static_cast<std::size_t>(row->data(Name, Qt::UserRole).toInt())].search;
            ofRoutine = s.routine;
            onScreen = screen == kAll || showsOn(s, screen.toStdString());
        }
        row->setHidden(!((routine == kAll || qs(ofRoutine) == routine) && onScreen));
    }
    // The marks leave out hidden rows, so they have to be made anew after the filters.
    showMarks();
}

void ScreenCheckWindow::showMarks() {
    const auto& outcomes = check_->outcomes();
    const Search* selected = selectedEntry();
    std::vector<FrozenPageView::Mark> marks;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list_->topLevelItem(i);
        // Click places get no box here; their crosses come from showLayoutEntry.
        if (row->isHidden() || !row->data(Name, Qt::UserRole).isValid()) continue;
        const EntryOutcome& o =
            outcomes[static_cast<std::size_t>(row->data(Name, Qt::UserRole).toInt())];
        // Without a run there is no area to draw a box for.
        if (!o.result.ran) continue;
        marks.push_back(
            {check_->boxOf(o), o.result.found, qs(o.search->description), o.search == selected});
    }
    view_->setMarks(std::move(marks));
}

// Null when nothing is selected and also when the selected row is a click place. Callers who need
// the place go by selectedName instead.
const Search* ScreenCheckWindow::selectedEntry() const {
    const auto rows = list_->selectedItems();
    if (rows.isEmpty() || !rows.front()->data(Name, Qt::UserRole).isValid()) return nullptr;
    const auto index = static_cast<std::size_t>(rows.front()->data(Name, Qt::UserRole).toInt());
    // showOutcomes asks while the rows still belong to the run before, so an index may lie beyond
    // the new outcomes.
    if (index >= check_->outcomes().size()) return nullptr;
    return check_->outcomes()[index].search;
}

void ScreenCheckWindow::selectEntry() {
    // The panel gets null for a click place, which leaves it without an entry to work on.
    panel_->setEntry(selectedEntry());
    showMarks();
    showLayoutEntry();
}

// A saved picture or glyph may be what other entries look for too (one
// dictionary serves every text, a relative entry starts from another's find):
// every entry is searched again, and the save's message stays on top.
void ScreenCheckWindow::searchAllAgain() {
    // Read first, because showOutcomes below writes its summary into the same label.
    QString saved = status_->text();
    check_->reloadDictionary();
    // An undo may have put back the layout's change file too: then the
    // file is what the searches use and what edits start from.
    if (layoutFileStamp(sources_.runDir) != layoutStamp_) {
        // Has to stand before readLayoutChanges, which clears unsaved_; after it the user would
        // not learn that the edits are gone.
        if (unsaved_) saved += "\n布局文件已变，未保存的布局修改已放弃";
        readLayoutChanges();
        check_->reloadLayout();
    } else if (unsaved_) {
        // The file is the same as before, so the edits in memory stay what the searches use, and
        // the results fit what the edit fields show.
        check_->useLayout(layoutWithChanges(changes_.text()));
    }
    check_->runAll();
    showOutcomes();
    QString text = saved + "\n" + status_->text();
    // The colour follows the selected entry alone, since that is the one the user has just worked
    // on. With no search selected the message stays green.
    bool missed = false;
    if (const Search* selected = selectedEntry())
        for (const EntryOutcome& o : check_->outcomes())
            if (o.search == selected) {
                text += "\n" + qs(selected->name) + "：" + resultText(o);
                missed = !o.result.found;
            }
    showMessage(text, missed);
}

void ScreenCheckWindow::showMessage(const QString& text, bool error) {
    status_->setText(text);
    status_->setStyleSheet(error ? "color: #c00000" : "color: #006000");
}

// Builds the page with the saved shots above and the health table below. The shots are listed at
// once, while the health check waits for its button.
QWidget* ScreenCheckWindow::buildLibraryPage() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel("把定格的画面存进画面库，标明是哪个画面：", page));
    auto* saveRow = new QHBoxLayout;
    shotScreen_ = new QComboBox(page);
    shotScreen_->setObjectName("画面库画面");
    // Offers the catalogue's screens without the filter's restriction, so a screen that no search
    // names can be saved too.
    for (std::string_view screen : catalogueScreens())
        shotScreen_->addItem(screenLabel(screen), qs(screen));
    auto* save = new QPushButton("存入画面库", page);
    save->setObjectName("存入画面库");
    saveRow->addWidget(shotScreen_, 1);
    saveRow->addWidget(save);
    column->addLayout(saveRow);

    shots_ = new QListWidget(page);
    shots_->setObjectName("画面库列表");
    column->addWidget(shots_, 1);
    auto* shotRow = new QHBoxLayout;
    auto* view = new QPushButton("查看", page);
    view->setObjectName("查看画面");
    auto* remove = new QPushButton("删除", page);
    remove->setObjectName("删除画面");
    auto* health = new QPushButton("体检", page);
    health->setObjectName("体检");
    shotRow->addWidget(view);
    shotRow->addWidget(remove);
    shotRow->addStretch(1);
    shotRow->addWidget(health);
    column->addLayout(shotRow);

    health_ = new QTreeWidget(page);
    health_->setObjectName("体检结果");
    health_->setHeaderLabels({"名称", "说明", "结果", "相似度", "画面", "建议"});
    health_->setRootIsDecorated(false);
    // What a player reads first, without scrolling: the result, the
    // proposal, then what the entry is; its code name last.
    QHeaderView* header = health_->header();
    const int order[] = {HState, HProposal, HDescription, HScore, HShot, HEntry};
    // Sets the places from left to right. The present place is looked up each time because a move
    // shifts the others: once the result column has gone from third to first, the name column
    // stands second.
    for (int visual = 0; visual < static_cast<int>(std::size(order)); ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    header->resizeSection(HState, 90);
    header->resizeSection(HProposal, 100);
    column->addWidget(health_, 2);
    auto* acceptRow = new QHBoxLayout;
    healthStatus_ = new QLabel(page);
    healthStatus_->setObjectName("体检状态");
    healthStatus_->setWordWrap(true);
    accept_ = new QPushButton("接受建议", page);
    accept_->setObjectName("接受建议");
    // Stays off until a row with a proposal is selected; the handler below checks that by the data
    // runHealth puts on such rows.
    accept_->setEnabled(false);
    acceptRow->addWidget(healthStatus_, 1);
    acceptRow->addWidget(accept_);
    column->addLayout(acceptRow);

    connect(save, &QPushButton::clicked, this, &ScreenCheckWindow::saveShot);
    connect(view, &QPushButton::clicked, this, &ScreenCheckWindow::viewShot);
    connect(shots_, &QListWidget::itemDoubleClicked, this, &ScreenCheckWindow::viewShot);
    connect(remove, &QPushButton::clicked, this, &ScreenCheckWindow::deleteShot);
    connect(health, &QPushButton::clicked, this, &ScreenCheckWindow::runHealth);
    connect(accept_, &QPushButton::clicked, this, &ScreenCheckWindow::acceptProposal);
    connect(health_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto rows = health_->selectedItems();
        accept_->setEnabled(!rows.isEmpty() &&
                            rows.front()->data(HProposal, Qt::UserRole).isValid());
    });
    showShots();
    return page;
}

void ScreenCheckWindow::showShots() {
    shots_->clear();
    for (const LibraryShot& shot : ScreenLibrary::ofRunDir(sources_.runDir).list()) {
        auto* item = new QListWidgetItem(
            screenLabel(shot.screen) + "  " + QString::fromStdString(shot.file), shots_);
        // The shown text has the screen's label in front, so viewing and deleting take the bare
        // file name from here.
        item->setData(Qt::UserRole, QString::fromStdString(shot.file));
    }
}

void ScreenCheckWindow::saveShot() {
    // Saves the picture the searches run on, not a new capture, so the shot is the page the user
    // has been looking at.
    const Image frame = check_->frame();
    const std::string screen = shotScreen_->currentData().toString().toStdString();
    const auto saved = ScreenLibrary::ofRunDir(sources_.runDir)
                           .save(frame, screen, QDateTime::currentSecsSinceEpoch());
    // The result is either an error text or the stored shot. The error is dealt with first, which
    // is why the shot can be taken out further down without a test.
    if (const auto* error = std::get_if<std::string>(&saved)) {
        showMessage("画面没存进画面库：" + QString::fromStdString(*error), true);
        return;
    }
    showShots();
    showMessage("已存入画面库：" + QString::fromStdString(std::get<LibraryShot>(saved).file),
                false);
}

void ScreenCheckWindow::viewShot() {
    const auto rows = shots_->selectedItems();
    if (rows.isEmpty()) return;
    const std::string file = rows.front()->data(Qt::UserRole).toString().toStdString();
    const ScreenLibrary library = ScreenLibrary::ofRunDir(sources_.runDir);
    const auto picture = readBmpFile(library.folder() + "/" + file);
    // A shot that cannot be read leaves the frozen page and its results as they were.
    if (!picture) {
        showMessage("读不出画面 " + QString::fromStdString(file), true);
        return;
    }
    // The shot becomes the frozen page; 刷新 freezes the live page again.
    everySecond_->setChecked(false);
    // Goes past refresh, which would capture the live page. The box was unchecked for the same
    // reason: the next tick would replace the shot within a second.
    showFrame(*picture);
}

void ScreenCheckWindow::deleteShot() {
    const auto rows = shots_->selectedItems();
    if (rows.isEmpty()) return;
    const std::string file = rows.front()->data(Qt::UserRole).toString().toStdString();
    // A returned text means the file was not removed, and the list is left as it is.
    if (auto error = ScreenLibrary::ofRunDir(sources_.runDir).remove(file)) {
        showMessage(QString::fromStdString(*error), true);
        return;
    }
    showShots();
    showMessage("已删除 " + QString::fromStdString(file), false);
}

void ScreenCheckWindow::runHealth() {
    const std::string dictionary =
        sources_.dictionaryPath ? sources_.dictionaryPath() : std::string();
    const std::vector<LibraryShot> shots = ScreenLibrary::ofRunDir(sources_.runDir).list();
    showShots();
    // The rows and proposals_ are emptied together, because a row's data is an index into that
    // list.
    health_->clear();
    proposals_.clear();
    accept_->setEnabled(false);
    if (shots.empty()) {
        healthStatus_->setText("画面库里还没有画面：先把各个画面存进去");
        return;
    }
    // Works from the run folder and is not given the edits in changes_, so an unsaved layout
    // change does not show in the report.
    const HealthReport report = runHealthCheck(sources_.runDir, dictionary, shots);
    int found = 0, near = 0, missed = 0;
    for (const EntryHealth& e : report.entries) {
        // An entry that was tried on no shot gets no row and is not counted either.
        if (e.shots.empty()) continue;
        // The entry's worst shot stands for it.
        const ShotHealth* worst = &e.shots.front();
        // Takes the first shot that is as bad as the entry's worst, so of several equal ones the
        // earliest in the list is named.
        for (const ShotHealth& s : e.shots)
            if (e.worst() == s.state) {
                worst = &s;
                break;
            }
        auto* row = new QTreeWidgetItem(health_);
        row->setText(HEntry, QString::fromStdString(e.name));
        row->setText(HDescription, QString::fromStdString(e.description));
        row->setText(HState, qs(healthStateText(worst->state)));
        // Shows the score reached and the score needed, such as "0.82 / 0.90". Without a score the
        // cell stays empty, unless the colour note below fills it.
        if (worst->score)
            row->setText(
                HScore,
                QString("%1 / %2").arg(*worst->score, 0, 'f', 2).arg(worst->required, 0, 'f', 2));
        if (worst->colourOff) row->setText(HScore, row->text(HScore) + " 颜色略偏");
        row->setText(HShot, QString::fromStdString(worst->shotFile));
        if (worst->repair) {
            const Repair& r = *worst->repair;
            row->setText(HProposal, QString("移动 (%1,%2)").arg(r.offset.x).arg(r.offset.y));
            // The size before the push is the index the proposal is about to get: 0 for the first.
            // The two lines must stay in this order.
            row->setData(HProposal, Qt::UserRole, static_cast<int>(proposals_.size()));
            proposals_.push_back(r);
        }
        QColor colour(0, 140, 0);
        switch (worst->state) {
            case HealthState::Found:
                ++found;
                break;
            // A near find and a near miss count together, in orange: the one still works and the
            // other just fails, and both deserve a look.
            case HealthState::FoundNear:
            case HealthState::MissedNear:
                ++near;
                colour = QColor(200, 120, 0);
                break;
            case HealthState::Missed:
            case HealthState::NotRun:
                ++missed;
                colour = QColor(200, 0, 0);
                break;
        }
        for (int c = HEntry; c <= HProposal; ++c) row->setForeground(c, colour);
    }
    // The three counts add up to the rows of the table, not to the number of shots, which stands
    // in front of them.
    QString text = QString("%1 个画面：%2 项找到，%3 项差一点，%4 项没找到")
                       .arg(shots.size())
                       .arg(found)
                       .arg(near)
                       .arg(missed);
    if (!proposals_.empty())
        text += QString("；%1 项可按建议移动（选中后点“接受建议”）").arg(proposals_.size());
    for (const std::string& p : report.problems) text += "\n" + QString::fromStdString(p);
    healthStatus_->setText(text);
}

void ScreenCheckWindow::acceptProposal() {
    const auto rows = health_->selectedItems();
    if (rows.isEmpty()) return;
    const QVariant index = rows.front()->data(HProposal, Qt::UserRole);
    if (!index.isValid()) return;
    // Accepting writes the layout file and reads it again, which would throw the unsaved edits
    // away, so it is refused until they are saved.
    if (unsaved_) {
        showMessage("布局有未保存的修改：先在“布局”页保存或恢复，再接受建议", true);
        return;
    }
    // A copy, because runHealth below empties proposals_ while the repair is still needed for the
    // last message.
    const Repair repair = proposals_.at(static_cast<std::size_t>(index.toInt()));
    if (auto error = acceptRepair(sources_.runDir, repair)) {
        showMessage("建议没写进布局：" + QString::fromStdString(*error), true);
        return;
    }
    // The repair went into the file, so the edits start from it again, with unsaved_ cleared and
    // the new stamp taken, before the searches use the new layout.
    readLayoutChanges();
    check_->reloadLayout();
    check_->runAll();
    showOutcomes();
    // The other proposals were worked out with the old layout. Running the check again replaces
    // them and shows whether the move helped.
    runHealth();
    panel_->showHistory();
    // Comes last, since showOutcomes has put its summary into the same label.
    showMessage("已接受 " + QString::fromStdString(repair.entry) + " 的建议：移动 (" +
                    QString::number(repair.offset.x) + "," + QString::number(repair.offset.y) +
                    ")，可用“撤销”取消",
                false);
}
