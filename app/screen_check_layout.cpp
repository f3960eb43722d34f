// The layout editing of the screen check window: the selected entry's area
// and click places drawn over the frozen page, moved with the dragged area
// or the arrow keys, its colour format and similarity changed, every entry
// searched again at once with the edits, and the edits saved into the
// layout's change file (through the Plugin history) or one entry put back to
// its default.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frozen_page_view.h"
#include "app/plugin_data_panel.h"
#include "app/screen_check_window.h"
#include "automation/layout_file.h"
#include "automation/screen_check.h"
#include "catalogue/layout_changes.h"

namespace {

// Takes the length from the view, because the bytes behind a string_view need not end in a zero.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString pointText(Point p) { return QString("%1,%2").arg(p.x).arg(p.y); }

// The name of the field that a move of this kind of place writes. A limit is stored as "point"
// like a fixed point, since both are absolute page positions, while an offset and a pitch are
// distances under names of their own.
std::string fieldOf(PlaceKind kind) {
    switch (kind) {
        case PlaceKind::Offset:
            return "offset";
        case PlaceKind::Pitch:
            return "pitch";
        case PlaceKind::Point:
        case PlaceKind::Limit:
            break;
    }
    return "point";
}

// The change set takes its values as text, one string for each number and in the order given: {12,
// -3} becomes "12" and "-3". Callers pass x before y, and x1, y1, x2, y2 for an area.
std::vector<std::string> words(std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back(std::to_string(n));
    return out;
}

}  // namespace

// Called while the side panel is built, after the list. The signals are connected at the end, so
// that setting up the widgets starts no edit.
QWidget* ScreenCheckWindow::buildLayoutBox(QWidget* parent) {
    auto* box =
        new QGroupBox("布局（选中条目后拖出区域或按方向键移动，Shift 每次 10 像素）", parent);
    auto* column = new QVBoxLayout(box);
    editEntry_ = new QLabel("先在列表里选中一项", box);
    editEntry_->setObjectName("布局条目");
    editEntry_->setWordWrap(true);
    column->addWidget(editEntry_);
    auto* targetRow = new QHBoxLayout;
    editTarget_ = new QComboBox(box);
    editTarget_->setObjectName("移动对象");
    useDrag_ = new QPushButton("设为拖出的区域", box);
    useDrag_->setObjectName("用拖出的区域");
    useDrag_->setToolTip("区域：设为拖出的区域；点击位置：设为拖出区域的中心");
    targetRow->addWidget(new QLabel("移动", box));
    targetRow->addWidget(editTarget_, 1);
    targetRow->addWidget(useDrag_);
    column->addLayout(targetRow);
    auto* searchRow = new QHBoxLayout;
    format_ = new QLineEdit(box);
    format_->setObjectName("条目格式");
    format_->setToolTip("文字的颜色格式（颜色-偏差，如 ffffff-000000），或图片的偏色（000000）");
    similarity_ = new QDoubleSpinBox(box);
    similarity_->setObjectName("条目相似度");
    // A fresh spin box stands at 0, so this range lifts its value to 0.1. That is a value change,
    // and it goes unheard because valueChanged is connected further down.
    similarity_->setRange(0.1, 1.0);
    similarity_->setSingleStep(0.05);
    similarity_->setDecimals(2);
    searchRow->addWidget(new QLabel("格式", box));
    searchRow->addWidget(format_, 1);
    searchRow->addWidget(new QLabel("相似度", box));
    searchRow->addWidget(similarity_);
    column->addLayout(searchRow);
    auto* saveRow = new QHBoxLayout;
    resetEntry_ = new QPushButton("恢复默认", box);
    resetEntry_->setObjectName("恢复默认");
    saveLayout_ = new QPushButton("保存布局", box);
    saveLayout_->setObjectName("保存布局");
    saveRow->addWidget(resetEntry_);
    saveRow->addStretch(1);
    saveRow->addWidget(saveLayout_);
    column->addLayout(saveRow);

    // Choosing another target redraws the same entry. showLayoutEntry refills this box itself,
    // with its signals blocked, and keeps the choice.
    connect(editTarget_, &QComboBox::currentIndexChanged, this,
            &ScreenCheckWindow::showLayoutEntry);
    connect(useDrag_, &QPushButton::clicked, this, &ScreenCheckWindow::useDraggedArea);
    // Editing also counts as finished when the field merely loses the focus. Text equal to the
    // stored format is therefore dropped, or a click elsewhere would leave an unsaved change.
    connect(format_, &QLineEdit::editingFinished, this, [this] {
        const QString name = selectedName();
        const Search* s = check_->layout().findSearch(name.toStdString());
        if (!s || format_->text().trimmed() == qs(s->format)) return;
        applyChange(name, "format", {format_->text().trimmed().toStdString()});
    });
    connect(similarity_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        // showLayoutEntry sets the box from the entry, which raises this signal too. Without the
        // flag, selecting a row could be taken for an edit.
        if (showingEntry_) return;
        const QString name = selectedName();
        const Search* s = check_->layout().findSearch(name.toStdString());
        // The box shows two decimals, so less than half of 0.01 is rounding and no edit: 0.85
        // against a stored 0.852 is dropped, 0.86 against 0.85 goes on.
        if (!s || std::abs(value - s->similarity) < 0.005) return;
        applyChange(name, "similarity", {QString::number(value, 'f', 2).toStdString()});
    });
    connect(resetEntry_, &QPushButton::clicked, this, &ScreenCheckWindow::resetSelectedEntry);
    connect(saveLayout_, &QPushButton::clicked, this, &ScreenCheckWindow::saveLayout);
    return box;
}

// The change file as the edits start from. A file that cannot be used (not
// JSON, too large) is not edited, so that a save never writes over it.
void ScreenCheckWindow::readLayoutChanges() {
    std::string text, error;
    // Starts from an empty set, so that nothing of earlier edits survives when the file has no
    // text or cannot be read.
    changes_ = LayoutChangeSet();
    // The order matters: the text is parsed after a successful read and when there is some. Empty
    // text means no changes, and the layout can still be edited.
    layoutEditable_ = readLayoutText(sources_.runDir, text, error) &&
                      (text.empty() || changes_.parse(text, error));
    layoutError_ = layoutEditable_ ? QString() : QString::fromStdString(error);
    // Edits not saved are gone from here on. A caller that could still hold some has to refuse or
    // tell the user before calling.
    unsaved_ = false;
    // Remembers the file as it was read. searchAllAgain compares this stamp to notice that
    // something else, such as an undo, has replaced the file.
    layoutStamp_ = layoutFileStamp(sources_.runDir);
}

// The text of the name column is the key for searches and click places alike. It is empty when no
// row is selected, which keyPressEvent takes as nothing to move.
QString ScreenCheckWindow::selectedName() const {
    const auto rows = list_->selectedItems();
    return rows.isEmpty() ? QString() : rows.front()->text(Name);
}

// Looks through the outcomes of the last run; null when none bears the name, as for a click place.
// The pointer leads into check_'s own outcomes, so fetch it again after a new run.
const EntryOutcome* ScreenCheckWindow::outcomeOf(std::string_view name) const {
    for (const EntryOutcome& o : check_->outcomes())
        if (o.search->name == name) return &o;
    return nullptr;
}

// Where a click place clicks on the frozen page, if it can be told: a fixed
// point or a limit as it is, an offset from its base's find; a pitch has no
// place of its own.
std::optional<Point> ScreenCheckWindow::placeOnPage(const ClickPlace& place) const {
    switch (place.kind) {
        case PlaceKind::Point:
        case PlaceKind::Limit:
            return place.at;
        case PlaceKind::Offset:
            // Both tests are needed: the base must be found and must have given a point to count
            // from. With the base at 400,300 and an offset of -20,15 the click lands on 380,315.
            if (const EntryOutcome* base = outcomeOf(place.base);
                base && base->result.found && isFound(base->result.point))
                return Point{base->result.point.x + place.at.x, base->result.point.y + place.at.y};
            return std::nullopt;
        case PlaceKind::Pitch:
            break;
    }
    return std::nullopt;
}

// Shows the stored numbers, not the place worked out on the page. An offset therefore names its
// base, without which the two numbers say nothing.
QString ScreenCheckWindow::placeText(const ClickPlace& p) const {
    switch (p.kind) {
        case PlaceKind::Point:
            return "点 " + pointText(p.at);
        case PlaceKind::Limit:
            return "界限 " + pointText(p.at);
        case PlaceKind::Offset:
            return "偏移 " + pointText(p.at) + "（从 " + qs(p.base) + " 找到的点）";
        case PlaceKind::Pitch:
            return "间距 " + pointText(p.at);
    }
    return {};
}

// The selected entry's edit fields and its marks on the page.
void ScreenCheckWindow::showLayoutEntry() {
    const QString name = selectedName();
    const Layout& layout = check_->layout();
    const Search* search = layout.findSearch(name.toStdString());
    const ClickPlace* place = layout.findPlace(name.toStdString());
    // From here to the reset below, the field values come from the code and not from the user, and
    // the similarity handler ignores them.
    showingEntry_ = true;
    // The targets: the search's area and its click places, or the place.
    const QString target = editTarget_->currentData().toString();
    {
        // Clearing and filling the box changes its index, and that signal calls this very method.
        // Blocking it keeps the method from running inside itself on a half filled box.
        const QSignalBlocker block(editTarget_);
        editTarget_->clear();
        if (search) {
            // The empty data stands for the search's own area. nudge, useDraggedArea and
            // resetSelectedEntry test for it to tell the area from a click place, whose data is
            // its name.
            editTarget_->addItem("区域", QString());
            for (const ClickPlace& p : layout.places())
                if (p.kind == PlaceKind::Offset && p.base == search->name)
                    editTarget_->addItem("点击位置 " + qs(p.name), qs(p.name));
        } else if (place) {
            editTarget_->addItem("点击位置", qs(place->name));
        }
        // The target chosen before stays chosen if the new list has it too, so repeated arrow keys
        // go on moving the same place although each move refills the box. Otherwise the first item
        // stands.
        const int again = editTarget_->findData(target);
        if (again >= 0) editTarget_->setCurrentIndex(again);
    }
    // A pixel search shows no format here. The similarity is narrower still: it can be changed for
    // text and picture searches.
    const bool textual = search && search->kind != SearchKind::Pixel;
    format_->setEnabled(layoutEditable_ && textual);
    similarity_->setEnabled(
        layoutEditable_ && search &&
        (search->kind == SearchKind::Text || search->kind == SearchKind::Picture));
    format_->setText(textual ? qs(search->format) : QString());
    // This raises valueChanged, unlike setText, which does not raise editingFinished. That is why
    // one handler needs the flag and the other does not.
    similarity_->setValue(search ? search->similarity : 1.0);
    const bool any = search || place;
    useDrag_->setEnabled(layoutEditable_ && any);
    editTarget_->setEnabled(any);
    resetEntry_->setEnabled(layoutEditable_ && any);
    showingEntry_ = false;

    QString text;
    std::optional<Rect> area;
    std::vector<FrozenPageView::Cross> crosses;
    if (search) {
        text = qs(search->name) + "（" + qs(search->description) + "）\n";
        // These are the stored distances from the bases, not page coordinates. The rectangle drawn
        // on the page comes from the last run instead.
        if (search->relative) {
            const RelativeArea& r = *search->relative;
            text += QString("相对区域：左 %1 上 %2 右 %3 下 %4")
                        .arg(r.left.offset)
                        .arg(r.top.offset)
                        .arg(r.right.offset)
                        .arg(r.bottom.offset);
        } else if (search->kind == SearchKind::Pixel) {
            text += "点 " + pointText({search->area.x1, search->area.y1});
        } else {
            text += "区域 " + pointText({search->area.x1, search->area.y1}) + " – " +
                    pointText({search->area.x2, search->area.y2});
        }
        // The marked area is the one the last search really used. A search that did not run has
        // none, so no rectangle is drawn for it.
        if (const EntryOutcome* o = outcomeOf(search->name); o && o->result.ran)
            area = o->result.area;
        // The crosses show the places that count from this search's find. If it was not found,
        // placeOnPage gives nothing and the cross is left out.
        for (const ClickPlace& p : layout.places())
            if (p.kind == PlaceKind::Offset && p.base == search->name)
                if (const auto at = placeOnPage(p)) crosses.push_back({*at, qs(p.description)});
    } else if (place) {
        text = qs(place->name) + "（" + qs(place->description) + "）\n" + placeText(*place);
        if (const auto at = placeOnPage(*place)) crosses.push_back({*at, qs(place->description)});
    }
    if (any) {
        // Compares with the default of the same name. The result of the lookup is used directly,
        // so the defaults must hold each name that can be selected here.
        const bool changed =
            search ? !sameLayout(*search, *Layout::defaults()->findSearch(search->name))
                   : !sameLayout(*place, *Layout::defaults()->findPlace(place->name));
        text += changed ? "  已改（与默认不同）" : "  默认";
    }
    if (unsaved_) text += "\n有未保存的布局修改：按“保存布局”写入 Plugin/layout.json";
    if (!layoutEditable_) text += "\n" + layoutError_ + "：不能在这里修改布局";
    editEntry_->setText(any ? text : "先在列表里选中一项");
    // Called with nothing selected as well: the empty area and crosses then replace the marks of
    // the entry before.
    view_->setLayoutMarks(area, std::move(crosses));
}

// Applies one change to the edits; every entry is searched again with them.
bool ScreenCheckWindow::applyChange(const QString& name, const std::string& field,
                                    const std::vector<std::string>& value) {
    // Tested here too, and not just by disabling the buttons, because the arrow keys reach this
    // method without going through one.
    if (!layoutEditable_) {
        showMessage(layoutError_ + "：不能在这里修改布局", true);
        return false;
    }
    // An empty string means the change was taken; otherwise it holds the reason, which goes to the
    // user.
    const std::string error = changes_.set(name.toStdString(), field, value);
    if (!error.empty()) {
        showMessage("没有改：" + QString::fromStdString(error), true);
        // Puts the values in use back into the fields, so that a refused input does not stay there
        // as if it counted.
        showLayoutEntry();
        return false;
    }
    // Set before the search, because the texts written during it say whether the layout is saved.
    unsaved_ = true;
    searchWithEdits();
    return true;
}

// Goes back to a state taken with changes_.text(). The text is parsed into a fresh set, so the
// edges already changed disappear with the old one, and the error is not looked at because the
// text came from the set itself.
void ScreenCheckWindow::restoreChanges(const std::string& text) {
    LayoutChangeSet again;
    std::string error;
    again.parse(text, error);
    changes_ = std::move(again);
}

// Tries the edits without writing the file. The new layout must be in place before the run, and
// the outcomes are shown before the message, which would otherwise be overwritten by their
// summary. A click place has no outcome, so the summary stays for it.
void ScreenCheckWindow::searchWithEdits() {
    LoadedLayout loaded = layoutWithChanges(changes_.text());
    check_->useLayout(std::move(loaded));
    check_->runAll();
    showOutcomes();
    if (const EntryOutcome* o = outcomeOf(selectedName().toStdString()))
        showMessage(qs(o->search->name) + "：" + (o->result.found ? "找到" : "未找到") +
                        (unsaved_ ? "（布局未保存）" : ""),
                    !o->result.found);
}

// Moves the selected target by (dx, dy).
void ScreenCheckWindow::nudge(int dx, int dy) {
    const QString name = selectedName();
    const Layout& layout = check_->layout();
    const QString target = editTarget_->currentData().toString();
    // A click place is chosen as the target. An offset of 10,4 nudged by -10,0 is stored as 0,4; a
    // fixed point or a limit moves in page coordinates in the same way.
    if (!target.isEmpty()) {
        const ClickPlace* p = layout.findPlace(target.toStdString());
        if (!p) return;
        applyChange(target, fieldOf(p->kind), words({p->at.x + dx, p->at.y + dy}));
        return;
    }
    const Search* s = layout.findSearch(name.toStdString());
    if (!s) return;
    if (s->relative) {
        // A copy, so that the offsets do not depend on the layout, which the search below
        // replaces.
        const RelativeArea r = *s->relative;
        const std::string entry = name.toStdString();
        // All four edges move: made as one change, or none.
        const std::string before = changes_.text();
        // Opposite edges get the same step, so the area keeps its size: left -5 and right 40
        // become -4 and 41 for a step of 1.
        for (const auto& [field, offset] : {std::pair<std::string, int>{"left", r.left.offset + dx},
                                            {"top", r.top.offset + dy},
                                            {"right", r.right.offset + dx},
                                            {"bottom", r.bottom.offset + dy}}) {
            // Set directly and not through applyChange, which would search after each edge with a
            // half moved area and could not take back the edges before a failed one.
            const std::string error = changes_.set(entry, field, words({offset}));
            if (!error.empty()) {
                restoreChanges(before);
                showMessage("没有改：" + QString::fromStdString(error), true);
                return;
            }
        }
        unsaved_ = true;
        searchWithEdits();
    } else if (s->kind == SearchKind::Pixel) {
        // A pixel search uses just the first corner of its area, stored as a point.
        applyChange(name, "point", words({s->area.x1 + dx, s->area.y1 + dy}));
    } else {
        // Both corners move alike, so the size stays: 100,50 to 180,70 nudged by 10,0 becomes
        // 110,50 to 190,70.
        applyChange(name, "area",
                    words({s->area.x1 + dx, s->area.y1 + dy, s->area.x2 + dx, s->area.y2 + dy}));
    }
}

// The selected target set from the dragged area: a search's area becomes
// it (a relative area's edges keep their bases), a click place goes to its
// middle.
void ScreenCheckWindow::useDraggedArea() {
    const auto dragged = view_->selection();
    if (!dragged) {
        showMessage("先在画面上拖出区域（点击位置取区域的中心）。", true);
        return;
    }
    const Rect a = *dragged;
    // Whole numbers, so an odd sum loses its half: edges at 101 and 110 give 105.
    const Point middle{(a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2};
    const QString name = selectedName();
    const Layout& layout = check_->layout();
    const QString target = editTarget_->currentData().toString();
    if (!target.isEmpty()) {
        const ClickPlace* p = layout.findPlace(target.toStdString());
        if (!p) return;
        switch (p->kind) {
            case PlaceKind::Point:
            case PlaceKind::Limit:
                applyChange(target, "point", words({middle.x, middle.y}));
                return;
            case PlaceKind::Offset: {
                // The offset counts from where the base is on this page, the reverse of
                // placeOnPage: a middle of 380,315 with the base at 400,300 is stored as -20,15.
                // Without that find there is nothing to subtract.
                const EntryOutcome* base = outcomeOf(p->base);
                if (!base || !base->result.found || !isFound(base->result.point)) {
                    showMessage("点击位置从 " + qs(p->base) + " 找到的点算起，它现在没找到。",
                                true);
                    return;
                }
                applyChange(
                    target, "offset",
                    words({middle.x - base->result.point.x, middle.y - base->result.point.y}));
                return;
            }
            case PlaceKind::Pitch:
                // A pitch is a distance with no place on the page, so a dragged area cannot say
                // what it should be.
                showMessage("行间距只能用方向键微调。", true);
                return;
        }
        return;
    }
    const Search* s = layout.findSearch(name.toStdString());
    if (!s) return;
    if (s->kind == SearchKind::Pixel) {
        // Takes the top left corner of the dragged area, not its middle as a click place does.
        applyChange(name, "point", words({a.x1, a.y1}));
        return;
    }
    if (!s->relative) {
        applyChange(name, "area", words({a.x1, a.y1, a.x2, a.y2}));
        return;
    }
    // A relative edge is its base's coordinate plus the offset; the base's
    // coordinate is what the last search measured from.
    const EntryOutcome* o = outcomeOf(s->name);
    if (!o || !o->result.ran) {
        showMessage("这一项的区域从别的项找到的点算起，它们现在没找到。", true);
        return;
    }
    const RelativeArea& r = *s->relative;
    const Rect was = o->result.area;
    const std::string before = changes_.text();
    const std::string entry = name.toStdString();
    // Taking the old offset from the old edge gives the base's coordinate. With an edge at 120 and
    // an offset of 20 the base is at 100, so dragging that edge to 150 stores 50.
    for (const auto& [field, offset] :
         {std::pair<std::string, int>{"left", a.x1 - (was.x1 - r.left.offset)},
          {"top", a.y1 - (was.y1 - r.top.offset)},
          {"right", a.x2 - (was.x2 - r.right.offset)},
          {"bottom", a.y2 - (was.y2 - r.bottom.offset)}}) {
        const std::string error = changes_.set(entry, field, words({offset}));
        if (!error.empty()) {
            // A refused edge takes the earlier ones back with it; otherwise the area would mix old
            // and new edges.
            restoreChanges(before);
            showMessage("没有改：" + QString::fromStdString(error), true);
            return;
        }
    }
    unsaved_ = true;
    searchWithEdits();
}

void ScreenCheckWindow::resetSelectedEntry() {
    if (!layoutEditable_) return;
    QString name = selectedName();
    const QString target = editTarget_->currentData().toString();
    // With a click place chosen, that place alone goes back to its default and the selected search
    // keeps its edits.
    if (!target.isEmpty()) name = target;
    // False when there was nothing to put back. The edits are then unchanged, so they are not
    // marked as unsaved.
    if (!changes_.reset(name.toStdString())) {
        showMessage(name + " 本来就是默认的。", false);
        return;
    }
    unsaved_ = true;
    searchWithEdits();
    // Written after the search, which leaves a message of its own in the same label.
    showMessage(name + " 已恢复默认（按“保存布局”写入）。", false);
}

void ScreenCheckWindow::saveLayout() {
    if (!layoutEditable_) {
        showMessage(layoutError_ + "：没有保存，免得盖掉它", true);
        return;
    }
    std::string error;
    // On failure the edits and unsaved_ stay as they are, so the user can try again and closeEvent
    // can see that the save did not work.
    if (!writeLayoutFile(sources_.runDir, changes_.text(), error)) {
        showMessage(QString::fromStdString(error), true);
        return;
    }
    // Reading the file back clears unsaved_ and takes the new stamp. Without that, searchAllAgain
    // would take this save for a change from elsewhere.
    readLayoutChanges();
    check_->reloadLayout();
    check_->runAll();
    showOutcomes();
    panel_->showHistory();
    QString text = "布局已保存到 Plugin/layout.json（可用“撤销”取消）";
    for (const std::string& p : check_->layoutProblems()) text += "\n" + QString::fromStdString(p);
    // Written last, because showOutcomes has used the label already. Problems in the saved layout
    // turn the message red although the save itself worked.
    showMessage(text, !check_->layoutProblems().empty());
}

void ScreenCheckWindow::keyPressEvent(QKeyEvent* event) {
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    int dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // With no row selected there is nothing to move, so the key is passed on like the others.
    if (selectedName().isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    nudge(dx, dy);
}

// Closing with layout edits not saved asks first: the window is deleted on
// close, and the edits with it.
void ScreenCheckWindow::closeEvent(QCloseEvent* event) {
    if (!unsaved_) {
        QWidget::closeEvent(event);
        return;
    }
    QMessageBox box(QMessageBox::Question, "画面检查", "布局有未保存的修改，关闭前保存吗？",
                    QMessageBox::NoButton, this);
    box.setObjectName("布局未保存");
    QPushButton* save = box.addButton("保存", QMessageBox::AcceptRole);
    save->setObjectName("保存");
    QPushButton* discard = box.addButton("放弃", QMessageBox::DestructiveRole);
    discard->setObjectName("放弃");
    QPushButton* cancel = box.addButton("取消", QMessageBox::RejectRole);
    cancel->setObjectName("取消");
    // The Enter key then picks the button that loses nothing: the window and the edits both stay.
    box.setDefaultButton(cancel);
    box.exec();
    // saveLayout returns no result. Its success shows in unsaved_, which the test below reads.
    if (box.clickedButton() == save) saveLayout();
    // Saved, or given up on purpose; a failed save keeps the window open.
    if ((box.clickedButton() == save && !unsaved_) || box.clickedButton() == discard) {
        QWidget::closeEvent(event);
        return;
    }
    // Reached after a cancel or a failed save. Ignoring the event is what keeps the window, and
    // with it the edits, alive.
    event->ignore();
}
