#include "app/screen_check_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frozen_page_view.h"
#include "app/plugin_data_panel.h"
#include "automation/plugin_files.h"
#include "automation/screen_check.h"
#include "automation/screen_recognition.h"
#include "catalogue/search_catalogue.h"

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

const QString kAll = "全部";

enum Column { Name, Result, Place, Time };

QString resultText(const EntryOutcome& o) {
    const SearchResult& r = o.result;
    if (!r.ran) return "未运行（基点未找到）";
    if (o.search->kind == SearchKind::Read || o.search->kind == SearchKind::Pixel)
        return (r.found ? "找到：" : "未找到：") + QString::fromStdString(r.text);
    return r.found ? "找到" : "未找到";
}

}  // namespace

ScreenCheckWindow::ScreenCheckWindow(Sources sources, QWidget* parent)
    : QWidget(parent, Qt::Window),
      sources_(std::move(sources)),
      check_(std::make_unique<ScreenCheck>(sources_.runDir)) {
    setObjectName("画面检查");
    setWindowTitle("画面检查");
    view_ = new FrozenPageView(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(view_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buildSidePanel());
    resize(1280, 800);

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

ScreenCheckWindow::~ScreenCheckWindow() = default;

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
    list_->setHeaderLabels({"名称", "结果", "位置", "用时(ms)"});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(list_, 1);

    panel_ = new PluginDataPanel(*check_, *view_, side);
    column->addWidget(panel_);
    status_ = new QLabel(side);
    status_->setObjectName("检查状态");
    status_->setWordWrap(true);
    column->addWidget(status_);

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
    for (const Search* s : searchCatalogue())
        for (const QString& screen : qs(s->screens).split('|', Qt::SkipEmptyParts))
            if (!screens.contains(screen)) screens << screen;
    screens.sort();
    screenFilter_->addItem(kAll);
    screenFilter_->addItems(screens);
}

void ScreenCheckWindow::refresh() {
    const std::string dictionary =
        sources_.dictionaryPath ? sources_.dictionaryPath() : std::string();
    check_->setDictionary(dictionary);
    panel_->setDictionaryName(QFileInfo(QString::fromStdString(dictionary)).fileName());
    const Image frame = sources_.capture ? sources_.capture() : Image();
    check_->setFrame(frame);
    view_->setPicture(frame);
    check_->runAll();
    showOutcomes();
    panel_->showHistory();
}

void ScreenCheckWindow::showOutcomes() {
    const Search* selected = selectedEntry();
    const QSignalBlocker block(list_);
    list_->clear();
    const auto& outcomes = check_->outcomes();
    int found = 0;
    double ms = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        auto* row = new QTreeWidgetItem(list_);
        row->setData(Name, Qt::UserRole, static_cast<int>(i));
        showRow(row, outcomes[i]);
        found += outcomes[i].result.found;
        ms += outcomes[i].result.ms;
        if (outcomes[i].search == selected) row->setSelected(true);
    }
    // Which game screens the frozen page shows, and the files that cannot
    // be read (whose entries can only come out "not found").
    QString text = qs(screensText(screensShown(outcomes))) + "\n" +
                   QString("%1 项中找到 %2 项，共用时 %3 ms")
                       .arg(outcomes.size())
                       .arg(found)
                       .arg(ms, 0, 'f', 1);
    const auto unusable = unusableCatalogueFiles(sources_.runDir, check_->dictionaryPath());
    for (const PluginFileState& file : unusable)
        text += "\n无法读取 " + qs(describePluginFile(file));
    showMessage(text, !unusable.empty());
    applyFilters();
}

void ScreenCheckWindow::showRow(QTreeWidgetItem* row, const EntryOutcome& o) {
    const SearchResult& r = o.result;
    row->setText(Name, qs(o.search->name));
    row->setText(Result, resultText(o));
    row->setText(Place, r.ran && isFound(r.point) ? QString("%1,%2").arg(r.point.x).arg(r.point.y)
                                                  : QString());
    row->setText(Time, r.ran ? QString::number(r.ms, 'f', 2) : QString());
    const QColor colour = !r.ran ? Qt::gray : r.found ? QColor(0, 140, 0) : QColor(200, 0, 0);
    for (int c = Name; c <= Time; ++c) row->setForeground(c, colour);
}

void ScreenCheckWindow::applyFilters() {
    const QString routine = routineFilter_->currentText(), screen = screenFilter_->currentText();
    const auto& outcomes = check_->outcomes();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list_->topLevelItem(i);
        const Search& s =
            *outcomes[static_cast<std::size_t>(row->data(Name, Qt::UserRole).toInt())].search;
        const bool shown = (routine == kAll || qs(s.routine) == routine) &&
                           (screen == kAll || showsOn(s, screen.toStdString()));
        row->setHidden(!shown);
    }
    showMarks();
}

void ScreenCheckWindow::showMarks() {
    const auto& outcomes = check_->outcomes();
    const Search* selected = selectedEntry();
    std::vector<FrozenPageView::Mark> marks;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list_->topLevelItem(i);
        const EntryOutcome& o =
            outcomes[static_cast<std::size_t>(row->data(Name, Qt::UserRole).toInt())];
        if (row->isHidden() || !o.result.ran) continue;
        marks.push_back(
            {check_->boxOf(o), o.result.found, qs(o.search->name), o.search == selected});
    }
    view_->setMarks(std::move(marks));
}

const Search* ScreenCheckWindow::selectedEntry() const {
    const auto rows = list_->selectedItems();
    if (rows.isEmpty()) return nullptr;
    return check_
        ->outcomes()[static_cast<std::size_t>(rows.front()->data(Name, Qt::UserRole).toInt())]
        .search;
}

void ScreenCheckWindow::selectEntry() {
    panel_->setEntry(selectedEntry());
    showMarks();
}

// A saved picture or glyph may be what other entries look for too (one
// dictionary serves every text, a relative entry starts from another's find):
// every entry is searched again, and the save's message stays on top.
void ScreenCheckWindow::searchAllAgain() {
    const QString saved = status_->text();
    check_->reloadDictionary();
    check_->runAll();
    showOutcomes();
    QString text = saved + "\n" + status_->text();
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
