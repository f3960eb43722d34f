/*
 * Turns the area dragged on the frozen page into Plugin data, either a picture file or glyphs for
 * the dictionary, and takes saves back. For text, the selection, colour, deviation, text and
 * whole-word choice together determine a cut; changing one of them discards the shown cut along
 * with the user's ticks. Storing makes the cut again from the current inputs before anything is
 * written. Results and refusals go out through message(), and dataChanged() follows only a save or
 * undo that succeeded.
 */
#include "app/plugin_data_panel.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/frozen_page_view.h"
#include "app/replace_picture_dialog.h"
#include "automation/screen_check.h"
#include "catalogue/search.h"
#include "vision/bmp.h"

namespace {

// The length is passed along because a string_view need not end in a null character, as with the
// parts of a format cut out in setEntry().
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString sizeText(const Glyph& g) { return QString("%1x%2").arg(g.width).arg(g.height); }

// The cut for the user: each glyph with its size and box, what it does to
// the dictionary, then the doubts.
QString describeLesson(const TextLesson& lesson) {
    QStringList lines;
    const CutGlyphs& cut = lesson.cut();
    // The box at index k belongs to the glyph at index k, so the two lists must have the same
    // length.
    for (std::size_t k = 0; k < cut.glyphs.size(); ++k) {
        const Rect& b = cut.boxes[k];
        lines << QString("%1  %2  (%3,%4)-(%5,%6)")
                     .arg(qs(cut.glyphs[k].text), sizeText(cut.glyphs[k]))
                     .arg(b.x1)
                     .arg(b.y1)
                     .arg(b.x2)
                     .arg(b.y2);
    }
    // A change that is neither Replaced nor Added gets no line.
    for (const GlyphChange& c : lesson.changes()) {
        if (c.kind == GlyphChange::Kind::Replaced)
            lines << QString("替换已有字：%1 %2 → %3")
                         .arg(qs(c.glyph.text), sizeText(c.old), sizeText(c.glyph));
        if (c.kind == GlyphChange::Kind::Added) lines << QString("新字：%1").arg(qs(c.glyph.text));
    }
    for (const std::string& d : cut.doubts) lines << "切分有疑问：" + qs(d);
    return lines.join('\n');
}

}  // namespace

PluginDataPanel::PluginDataPanel(ScreenCheck& check, FrozenPageView& view, QWidget* parent)
    : QWidget(parent), check_(check), view_(view) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildPictureTools());
    layout->addWidget(buildTextTools());
    layout->addWidget(buildHistoryTools());
    // Connected after the three groups are built, since the handlers use their widgets. A new area
    // makes the old cut meaningless and moves the marked text pixels.
    connect(&view_, &FrozenPageView::selectionChanged, this, [this] {
        forgetCut();
        showTextPixels();
    });
    connect(&view_, &FrozenPageView::colourPicked, this, [this](QPoint, const QString& colour) {
        // Setting a different colour fires textChanged, which refreshes the format label, the cut
        // and the marked pixels; no further call is needed here.
        colour_->setText(colour);
        // Unticking the button also switches picking off in the view through its toggled signal,
        // so each press of the button serves one pick.
        pick_->setChecked(false);
    });
    // The deviation was filled in before its signal was connected, so the label gets its first
    // text here.
    showFormat();
}

QWidget* PluginDataPanel::buildPictureTools() {
    auto* box = new QGroupBox("图片（拖出区域后保存到 Plugin）", this);
    auto* row = new QHBoxLayout(box);
    pictureName_ = new QLineEdit(box);
    pictureName_->setObjectName("图片名");
    pictureName_->setPlaceholderText("图片名，不含 .bmp");
    savePicture_ = new QPushButton("保存图片", box);
    savePicture_->setObjectName("保存图片");
    row->addWidget(pictureName_);
    row->addWidget(savePicture_);
    connect(savePicture_, &QPushButton::clicked, this, &PluginDataPanel::savePicture);
    return box;
}

QWidget* PluginDataPanel::buildTextTools() {
    auto* box = new QGroupBox("文字（取色、拖出区域、输入文字，存入字库）", this);
    auto* form = new QFormLayout(box);
    colour_ = new QLineEdit(box);
    colour_->setObjectName("文字颜色");
    colour_->setPlaceholderText("rrggbb");
    pick_ = new QPushButton("取色", box);
    pick_->setObjectName("取色");
    pick_->setCheckable(true);
    deviation_ = new QLineEdit("000000", box);
    deviation_->setObjectName("颜色偏差");
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colour_);
    colourRow->addWidget(pick_);
    form->addRow("颜色", colourRow);
    form->addRow("偏差", deviation_);
    formatLabel_ = new QLabel(box);
    formatLabel_->setObjectName("颜色格式");
    form->addRow("颜色格式", formatLabel_);
    text_ = new QLineEdit(box);
    text_->setObjectName("文字");
    wholeWord_ = new QCheckBox("整词（整段文字作一个字）", box);
    wholeWord_->setObjectName("整词");
    form->addRow("文字", text_);
    form->addRow("", wholeWord_);
    cut_ = new QPushButton("切分预览", box);
    cut_->setObjectName("切分");
    form->addRow("", cut_);
    cutReport_ = new QPlainTextEdit(box);
    cutReport_->setObjectName("切分说明");
    cutReport_->setReadOnly(true);
    cutReport_->setMaximumHeight(110);
    form->addRow(cutReport_);
    confirmCut_ = new QCheckBox("切分有疑问，我已核对切分框，确认保存", box);
    confirmCut_->setObjectName("确认切分");
    allowReplace_ = new QCheckBox("允许替换已有字", box);
    allowReplace_->setObjectName("允许替换");
    form->addRow(confirmCut_);
    form->addRow(allowReplace_);
    storeText_ = new QPushButton("保存文字", box);
    storeText_->setObjectName("保存文字");
    dictionaryLabel_ = new QLabel(box);
    dictionaryLabel_->setObjectName("字库");
    auto* storeRow = new QHBoxLayout;
    storeRow->addWidget(storeText_);
    storeRow->addWidget(dictionaryLabel_, 1);
    form->addRow(storeRow);

    connect(pick_, &QPushButton::toggled, &view_, &FrozenPageView::setPicking);
    // Both fields are halves of one colour format, so a change to either has the same three
    // effects.
    for (QLineEdit* edit : {colour_, deviation_})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            showFormat();
            forgetCut();
            showTextPixels();
        });
    // The text and the whole-word choice affect only the cut; the marked pixels depend on area and
    // colour and stay.
    connect(text_, &QLineEdit::textChanged, this, &PluginDataPanel::forgetCut);
    connect(wholeWord_, &QCheckBox::toggled, this, &PluginDataPanel::forgetCut);
    connect(cut_, &QPushButton::clicked, this, [this] { (void)showCut(); });
    connect(storeText_, &QPushButton::clicked, this, &PluginDataPanel::storeText);
    // Puts the two ticks into their disabled starting state. It uses the report and both check
    // boxes, so it has to come after they are made.
    forgetCut();
    return box;
}

QWidget* PluginDataPanel::buildHistoryTools() {
    auto* box = new QGroupBox("撤销（按顺序恢复保存前的文件，最上面的先恢复）", this);
    auto* row = new QHBoxLayout(box);
    undoList_ = new QListWidget(box);
    undoList_->setObjectName("撤销列表");
    undoList_->setMaximumHeight(72);
    // Rows are for reading only: undo takes the first step, whichever row the user clicks.
    undoList_->setSelectionMode(QAbstractItemView::NoSelection);
    undo_ = new QPushButton("撤销", box);
    undo_->setObjectName("撤销");
    row->addWidget(undoList_, 1);
    row->addWidget(undo_, 0, Qt::AlignTop);
    connect(undo_, &QPushButton::clicked, this, &PluginDataPanel::undo);
    // Fills the list and sets the undo button's state, so both widgets must exist by now.
    showHistory();
    return box;
}

void PluginDataPanel::setEntry(const Search* entry) {
    // The picture name is the selected entry's: a name left from another
    // entry would save over that entry's picture.
    pictureName_->setText(entry ? QString::fromStdString(firstPictureName(*entry)) : QString());
    // Without an entry only the picture name is cleared; text and colour stay as the user left
    // them.
    if (!entry) return;
    if (entry->kind == SearchKind::Text || entry->kind == SearchKind::Read) {
        text_->setText(qs(entry->text));
        const std::string_view f = entry->format;
        // Accepts only a single colour with its deviation, 6 + 1 + 6 = 13 characters:
        // "ff8000-101010" gives colour "ff8000" and deviation "101010". With another form both
        // fields keep their values. The digits themselves are not checked here; format() does that
        // when it parses the fields.
        if (f.size() == 13 && f[6] == '-') {
            colour_->setText(qs(f.substr(0, 6)));
            deviation_->setText(qs(f.substr(7)));
        }
    }
}

void PluginDataPanel::setDictionaryName(const QString& name) {
    dictionaryLabel_->setText("存入 " + name);
}

// Every check and the question to the user come before check_.savePicture(), so each early return
// leaves the existing picture untouched.
void PluginDataPanel::savePicture() {
    const auto area = view_.selection();
    if (!area) {
        emit message("先在画面上拖出图片的区域。", true);
        return;
    }
    const std::string name = pictureName_->text().trimmed().toStdString();
    if (name.empty()) {
        emit message("先输入图片名（选中图片项时自动填入）。", true);
        return;
    }
    const FileOutcome file = check_.picturePath(name);
    if (!file.ok()) {
        emit message("图片没有保存：" + QString::fromStdString(file.error), true);
        return;
    }
    // The picture shown is the one saved, even if the page is frozen anew
    // while the user decides.
    const Image fresh = check_.pictureOf(*area);
    if (fresh.empty()) {
        emit message("图片没有保存：区域在画面之外。", true);
        return;
    }
    const QString fileName = QFileInfo(QString::fromStdString(file.path)).fileName();
    // The user is asked only when a file of that name exists; a new name is saved at once.
    // Declining is reported as plain information, not as an error.
    if (QFileInfo::exists(QString::fromStdString(file.path)) &&
        !ReplacePictureDialog::ask(fileName, readBmpFile(file.path), fresh, this)) {
        emit message("没有保存：" + fileName + " 保持原样。", false);
        return;
    }
    const FileOutcome saved = check_.savePicture(fresh, name);
    // Redrawn before the result is looked at, so the list matches the history after a failed save
    // too.
    showHistory();
    if (!saved.ok()) {
        emit message("图片没有保存：" + QString::fromStdString(saved.error), true);
        return;
    }
    emit message(QString("已保存 %1（%2x%3）")
                     .arg(QString::fromStdString(saved.path))
                     .arg(fresh.width)
                     .arg(fresh.height),
                 false);
    emit dataChanged();
}

// Joins the trimmed fields into the form the parser takes: "ff0000" and "101010" become
// "ff0000-101010". An empty result means the fields do not make a usable format, and callers must
// check for it.
std::optional<ColorFormat> PluginDataPanel::format() const {
    return ColorFormat::parse(
        (colour_->text().trimmed() + "-" + deviation_->text().trimmed()).toStdString());
}

void PluginDataPanel::showFormat() {
    const auto f = format();
    // An empty colour field is the normal start, so it gets a hint in the usual colour; red is
    // kept for input that is there but does not parse.
    const bool empty = colour_->text().trimmed().isEmpty();
    formatLabel_->setText(f ? colour_->text().trimmed().toLower() + "-" +
                                  deviation_->text().trimmed().toLower()
                          : empty ? QString("点“取色”后在画面上点文字的一个像素")
                                  : QString("无效：颜色和偏差各为六位十六进制数"));
    formatLabel_->setStyleSheet(f || empty ? QString() : QString("color: red"));
}

// Marks the pixels of the selection that match the colour format. Marks from an earlier state are
// cleared when the area or the format is missing, so they never outlive the inputs they came from.
void PluginDataPanel::showTextPixels() {
    const auto area = view_.selection();
    const auto f = format();
    if (!area || !f) {
        view_.clearTextPixels();
        return;
    }
    const TextMask mask(check_.frame(), *area, *f);
    if (mask.width() == 0) {
        view_.clearTextPixels();
        return;
    }
    // Stored row by row: in a mask 10 wide, the pixel at x 3, y 2 has index 2 * 10 + 3 = 23.
    std::vector<bool> set(static_cast<std::size_t>(mask.width() * mask.height()));
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            set[static_cast<std::size_t>(y * mask.width() + x)] = mask.at(x, y);
    const Point o = mask.origin();
    // The rectangle's far corner is inclusive, hence the - 1: an origin x of 100 and a width of 20
    // cover columns 100 to 119.
    view_.setTextPixels({o.x, o.y, o.x + mask.width() - 1, o.y + mask.height() - 1}, set);
}

// The ticks are an agreement to one particular cut. They are cleared and disabled with it, so that
// they cannot approve a different one.
void PluginDataPanel::forgetCut() {
    view_.setCutBoxes({}, false);
    cutReport_->clear();
    confirmCut_->setChecked(false);
    confirmCut_->setEnabled(false);
    allowReplace_->setChecked(false);
    allowReplace_->setEnabled(false);
}

std::optional<TextLesson> PluginDataPanel::showCut() {
    const auto area = view_.selection();
    const auto f = format();
    // The text is not trimmed, unlike the colour fields: a space alone counts as text.
    if (!area || !f || text_->text().isEmpty()) {
        emit message("先取色、拖出文字的区域并输入文字。", true);
        return std::nullopt;
    }
    const auto form =
        wholeWord_->isChecked() ? TextLesson::Form::WholeWord : TextLesson::Form::Glyphs;
    auto prepared = check_.prepareText(*area, *f, text_->text().toStdString(), form);
    // The result holds either an error text or the lesson. On an error the previous cut is
    // removed, so the page does not show boxes that no longer apply.
    if (auto* error = std::get_if<std::string>(&prepared)) {
        forgetCut();
        emit message("无法切分：" + QString::fromStdString(*error), true);
        return std::nullopt;
    }
    TextLesson& lesson = std::get<TextLesson>(prepared);
    view_.setCutBoxes(lesson.cut().boxes, lesson.inDoubt());
    cutReport_->setPlainText(describeLesson(lesson));
    // Each tick can be set only when the lesson raises its question. Existing ticks are not
    // changed here; storeText() sorts them out.
    confirmCut_->setEnabled(lesson.inDoubt());
    allowReplace_->setEnabled(lesson.replaces());
    // The lesson is a reference into the local result, so without the explicit move it would be
    // copied.
    return std::move(lesson);
}

void PluginDataPanel::storeText() {
    // The ticks are read before the lesson is made anew, then kept only where the new lesson still
    // has the doubt or the replacement they answer.
    const bool confirmed = confirmCut_->isChecked(), replaceAllowed = allowReplace_->isChecked();
    auto lesson = showCut();
    if (!lesson) return;
    confirmCut_->setChecked(confirmed && lesson->inDoubt());
    allowReplace_->setChecked(replaceAllowed && lesson->replaces());
    // Doubt and replacement need separate consent and are asked for one at a time: with both open,
    // the first attempt names the doubt, and the next, once that is ticked, names the replacement.
    if (lesson->inDoubt() && !confirmed) {
        emit message(
            "切分有疑问，没有保存：请核对画面上的切分框，勾选“确认切分”后再保存，或逐字保存。",
            true);
        return;
    }
    if (lesson->replaces() && !replaceAllowed) {
        emit message("会替换字库里已有的字，没有保存：勾选“允许替换”后再保存。", true);
        return;
    }
    const auto error = lesson->store();
    showHistory();
    if (error) {
        emit message("文字没有保存：" + QString::fromStdString(*error), true);
        return;
    }
    // Both values go into one arg call, so a "%2" within the file name is not taken for a place
    // marker.
    emit message(QString("已存入 %1：%2")
                     .arg(QFileInfo(QString::fromStdString(lesson->file().path())).fileName(),
                          text_->text()),
                 false);
    emit dataChanged();
}

void PluginDataPanel::showHistory() {
    undoList_->clear();
    for (const PluginHistory::Step& step : check_.history().steps()) {
        QStringList files;
        // A file that did not exist before the save has no earlier state to restore, so its row
        // says that undo deletes it.
        for (const PluginHistory::KeptFile& f : step.files)
            files << (f.existed ? qs(f.name) : qs(f.name) + "（保存时新建，撤销时删除）");
        undoList_->addItem(
            QDateTime::fromMSecsSinceEpoch(step.savedAtMs).toString("MM-dd HH:mm:ss") + "  " +
            files.join("、"));
    }
    undo_->setEnabled(undoList_->count() > 0);
}

void PluginDataPanel::undo() {
    const auto steps = check_.history().steps();
    if (steps.empty()) return;
    QStringList files;
    // The names are collected before undo() runs, for the message about the step it took back. The
    // front step is the one the list shows at the top.
    for (const PluginHistory::KeptFile& f : steps.front().files) files << qs(f.name);
    std::vector<std::string> aside;
    const auto error = check_.history().undo(&aside);
    showHistory();
    QStringList lines;
    // Files set aside are reported whether or not the undo succeeded; the outcome is then put in
    // front of these lines.
    for (const std::string& name : aside)
        lines << "保存后被改过的文件先留在了 Plugin/历史/" + qs(name);
    if (error) {
        lines.prepend("撤销没有完成：" + QString::fromStdString(*error));
        emit message(lines.join('\n'), true);
        return;
    }
    lines.prepend("已撤销：" + files.join("、") + " 恢复为保存前的样子");
    emit message(lines.join('\n'), false);
    emit dataChanged();
}
