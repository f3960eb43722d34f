#include "app/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QShowEvent>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <vector>

#include "assistant/quests/quest_table.h"
#include "automation/game.h"
#include "core/journal.h"
#include "core/journal_kinds.h"
#include "core/shell.h"
#include "settings/config_review.h"
#include "settings/option_keys.h"
#include "settings/settings_file.h"

namespace {
constexpr QSize kClientSize{600, 368};
constexpr int kFormPixelSize = 12;
// Texts are not drawn smaller than this, whatever the form's boxes hold.
constexpr int kSmallestPixelSize = 11;
// The tab control's frame around its page, in pixels.
constexpr int kPaneFrame = 2;
// The group boxes' places on the tab control.
constexpr QPoint kQuestGroupOnTabs{10, 24};
constexpr QPoint kOptionGroupOnTabs{217, 24};
}  // namespace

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

// The style of the application, with tabs no taller than a given height.
class TabHeightStyle : public QProxyStyle {
public:
    explicit TabHeightStyle(int height) : height_(height) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_TabBarTab) s.setHeight(std::min(s.height(), height_));
        return s;
    }

private:
    int height_;
};

// Between two characters, forbids a line break there; draws nothing.
constexpr char32_t kWordJoiner = 0x2060;

// Lines of words, each word's characters joined so that a wrapped line
// breaks between words only.
QString wordsKeptWhole(std::initializer_list<std::initializer_list<const char*>> lines) {
    QStringList out;
    for (const auto& words : lines) {
        QString line;
        for (const char* word : words) {
            const QString text = QString::fromUtf8(word);
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (i > 0 && !text[i].isLowSurrogate())
                    line += QChar(static_cast<char16_t>(kWordJoiner));
                line += text[i];
            }
        }
        out << line;
    }
    return out.join(QLatin1Char('\n'));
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

const char kExplanation[] = R"(<h3>挂机任务</h3>
<p>左边的列表是挂机辅助每天要做的任务，按从上到下的顺序执行，只执行打勾的任务。</p>
<ul>
<li>选中一行后按“↑↑↑”或“↓↓↓”，可以把它上移或下移一位。</li>
<li>按住CTRL键单击要移动的任务，再按住CTRL键单击目标位置的任务，前者就移到后者的上方。对同一行单击两次不会移动。</li>
<li>“全    选”给所有任务打勾，“取消选择”去掉所有勾。</li>
<li>右键单击列表可以添加“圣兽山”；右键单击“圣兽山”或其他不在默认列表中的名字可以把它移除。</li>
</ul>
<h3>辅助设置</h3>
<ul>
<li>师门任务和运镖任务按橙、紫、蓝、绿的颜色顺序接取。</li>
<li>试炼之路关数：试炼之路要打到的关数，填数字。</li>
<li>操作系统：选择文字识别所用的字库，Win7 或 XP。</li>
<li>自动领取登录奖励、离线经验、副本补偿，自动帮派福利、帮派祈福：每次启动时顺便领取。</li>
<li>自动隐藏其它人物、使用和平模式挂机：挂机前设置好游戏画面和战斗模式。</li>
<li>自动领取在线奖励：挂机期间到时间就领取在线奖励。</li>
<li>优先使用筋斗云：寻路时使用筋斗云快速到达。</li>
<li>自动到仓库取宝图：自动挖宝时包裹里没有藏宝图就到仓库去取。</li>
<li>任务栏显示图标：主窗口在任务栏显示按钮，重新启动后生效。</li>
<li>灰色的选项暂时不能修改。</li>
</ul>
<p>关闭本窗口时自动保存所有设置，并立即生效。</p>)";

}  // namespace

SettingsWindow::SettingsWindow(Game& game, QWidget* parent) : QDialog(parent), game_(game) {
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QStringLiteral("辅助设置"));
    // Modal to the main window only, so that the restore window still
    // answers while the main window is put away.
    setWindowModality(Qt::WindowModal);
    // The form's 604 x 393 is the outer size, with the title bar and the
    // frame; the client area is what the tab control covers.
    setFixedSize(kClientSize);
    buildControls();
    // The form's controls are sized for a 12-pixel font.
    setFont(fontWithEveryGlyph());
    fitTexts();
    loadSettings();
}

// The window's texts are drawn in one font that holds every character they
// use: the desktop's own when it does, else the first Chinese font that does.
// A font without them would have each missing character drawn from another
// font of another size and look, or as a box where none has it.
QFont SettingsWindow::fontWithEveryGlyph() const {
    QString texts;
    for (const QLabel* label : findChildren<QLabel*>()) texts += label->text();
    for (const QAbstractButton* button : findChildren<QAbstractButton*>()) texts += button->text();
    for (const QGroupBox* group : findChildren<QGroupBox*>()) texts += group->title();
    for (const QComboBox* box : findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i) texts += box->itemText(i);
    for (int i = 0; i < tabs_->count(); ++i) texts += tabs_->tabText(i);
    const QList<uint> characters = texts.toUcs4();
    auto holdsAll = [&](const QFont& font) {
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid()) return false;
        for (const char32_t c : characters)
            if (!QChar::isSpace(c) && c != kWordJoiner && !raw.supportsCharacter(c)) return false;
        return true;
    };
    QFont font = this->font();
    font.setPixelSize(kFormPixelSize);
    if (holdsAll(font)) return font;
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        QFont candidate = font;
        candidate.setFamilies({family});
        if (holdsAll(candidate)) return candidate;
    }
    return font;
}

// This platform's fonts are wider than the form's: a text that would not fit
// its box gets a smaller font, down to the smallest that stays readable; the
// hint, which has free space of the form below it, grows downward instead.
void SettingsWindow::fitTexts() {
    QLabel* hint = findChild<QLabel*>(QStringLiteral("标签6"));
    const int hintBottom = findChild<QWidget*>(QStringLiteral("上升"))->y() - 1;
    hint->resize(hint->width(), std::clamp(hint->heightForWidth(hint->width()), hint->height(),
                                           hintBottom - hint->y() + 1));

    auto fits = [](const QWidget* w) {
        const auto* label = qobject_cast<const QLabel*>(w);
        if (label != nullptr && label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height();
        const QSize hint = w->sizeHint();
        return hint.width() <= w->width() && hint.height() <= w->height();
    };
    QList<QWidget*> texts;
    for (QLabel* label : findChildren<QLabel*>()) texts << label;
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) texts << button;
    for (QWidget* w : texts) {
        if (w->objectName().isEmpty()) continue;
        QFont font = w->font();
        for (int px = kFormPixelSize - 1; px >= kSmallestPixelSize && !fits(w); --px) {
            font.setPixelSize(px);
            w->setFont(font);
        }
    }
    // The tabs must leave the group boxes' top rows to the page: the page
    // begins below the tab bar and the pane's frame. Their padding gives way,
    // not their text.
    auto* style = new TabHeightStyle(kQuestGroupOnTabs.y() - kPaneFrame);
    style->setParent(this);
    tabs_->tabBar()->setStyle(style);
}

// Keeps the controls of 挂机任务 at the form's places on the tab control,
// wherever the tab control puts its page.
void SettingsWindow::placeOnTasksPage() {
    const QPoint page = tasksPage_->mapTo(tabs_, QPoint(0, 0));
    questGroup_->move(kQuestGroupOnTabs - page);
    optionGroup_->move(kOptionGroupOnTabs - page);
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

SettingsWindow::~SettingsWindow() {
    // Every way of closing ends here, so this is where the settings are kept.
    // A destructor must not throw; Stopped is not an std::exception and is
    // never raised on the UI thread.
    try {
        saveSettings();
    } catch (const std::exception&) {
    }
}

QCheckBox* SettingsWindow::checkBox(QWidget* parent, const char* name, const QString& text, int x,
                                    int y, int w, int h) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(x, y, w, h);
    return box;
}

void SettingsWindow::buildControls() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("选择夹1"));
    tabs_->setGeometry(-8, 0, 608, 368);
    tasksPage_ = new QWidget;
    tabs_->addTab(tasksPage_, QStringLiteral("挂机任务"));
    auto* help = new QTextBrowser;
    help->setObjectName(QStringLiteral("设置说明文字"));
    help->setHtml(QString::fromUtf8(kExplanation));
    auto* helpPage = new QWidget;
    help->setParent(helpPage);
    help->setGeometry(14, 4, 576, 330);
    tabs_->addTab(helpPage, QStringLiteral("设置说明"));

    // The group boxes belong to the first page; the form places them on the
    // tab control (placeOnTasksPage).
    questGroup_ = new QGroupBox(QStringLiteral("任务选择"), tasksPage_);
    questGroup_->setObjectName(QStringLiteral("分组框1"));
    questGroup_->setGeometry(QRect(kQuestGroupOnTabs, QSize(200, 336)));

    questList_ = new QListWidget(questGroup_);
    questList_->setObjectName(QStringLiteral("任务选择列表"));
    questList_->setGeometry(8, 16, 100, 310);
    questList_->setSelectionMode(QAbstractItemView::SingleSelection);
    questList_->viewport()->installEventFilter(this);
    questList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(questList_, &QListWidget::customContextMenuRequested, this,
            &SettingsWindow::showListMenu);

    auto* hintTitle = new QLabel(QStringLiteral("小提示："), questGroup_);
    hintTitle->setObjectName(QStringLiteral("标签5"));
    hintTitle->setGeometry(113, 8, 53, 24);
    // The form's text, its lines broken between words only.
    auto* hint =
        new QLabel(wordsKeptWhole({{"按住", "CTRL键"},
                                   {"鼠标", "单击", "选中", "要", "移动", "的", "项目"},
                                   {"移动", "到", "指定", "的", "位置", "再次", "单击", "鼠标"},
                                   {"完成", "项目", "移动"},
                                   {}}),
                   questGroup_);
    hint->setObjectName(QStringLiteral("标签6"));
    hint->setGeometry(111, 28, 86, 76);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The list's buttons, one below the other.
    struct ListButton {
        const char* name;
        const char* text;
        int y;
    };
    const ListButton buttons[] = {{"上升", "↑↑↑", 176},
                                  {"下降", "↓↓↓", 215},
                                  {"全选", "全    选", 254},
                                  {"取消选择", "取消选择", 293}};
    std::vector<QPushButton*> made;
    for (const ListButton& row : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(row.text), questGroup_);
        button->setObjectName(QString::fromUtf8(row.name));
        button->setGeometry(112, row.y, 80, 32);
        // Enter in the edit box must not press a list button.
        button->setAutoDefault(false);
        made.push_back(button);
    }
    connect(made[0], &QPushButton::clicked, this, &SettingsWindow::moveRowUp);
    connect(made[1], &QPushButton::clicked, this, &SettingsWindow::moveRowDown);
    connect(made[2], &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(made[3], &QPushButton::clicked, this, [this] { tickAll(false); });

    optionGroup_ = new QGroupBox(QStringLiteral("辅助设置"), tasksPage_);
    optionGroup_->setObjectName(QStringLiteral("分组框2"));
    optionGroup_->setGeometry(QRect(kOptionGroupOnTabs, QSize(384, 336)));

    // A label or check box of the options group: object name, text, geometry.
    struct Placed {
        const char* name;
        const char* text;
        int x, y, w, h;
    };
    const Placed labels[] = {
        {"标签1", "师门任务颜色", 8, 16, 80, 24}, {"标签7", "橙>>紫>>蓝>>绿", 90, 16, 88, 24},
        {"标签2", "运镖任务颜色", 8, 40, 80, 24}, {"标签8", "橙>>紫>>蓝>>绿", 90, 40, 88, 24},
        {"标签3", "试炼之路关数", 8, 64, 80, 24}, {"标签4", "角色死亡处理", 200, 12, 80, 24},
        {"标签9", "操作系统", 200, 40, 80, 24},
    };
    for (const Placed& l : labels) {
        auto* label = new QLabel(QString::fromUtf8(l.text), optionGroup_);
        label->setObjectName(QString::fromUtf8(l.name));
        label->setGeometry(l.x, l.y, l.w, l.h);
    }

    trialStage_ = new QLineEdit(QStringLiteral("10"), optionGroup_);
    trialStage_->setObjectName(QStringLiteral("试炼之路关数"));
    trialStage_->setGeometry(90, 68, 50, 20);
    // The stage is a number: typing takes digits only. A stored value is
    // shown and kept as it is.
    trialStage_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), trialStage_));

    // The drop-downs list the choices of their keys.
    struct PlacedChoice {
        const char* name;
        int x, y, w, h;
    };
    for (const PlacedChoice& c : {PlacedChoice{"角色死亡处理", 280, 16, 100, 20},
                                  PlacedChoice{"操作系统", 280, 40, 100, 20}}) {
        auto* box = new QComboBox(optionGroup_);
        box->setObjectName(QString::fromUtf8(c.name));
        box->setGeometry(c.x, c.y, c.w, c.h);
        for (std::string_view choice : options::key(c.name).choices) box->addItem(fromView(choice));
    }

    const Placed boxes[] = {
        {"自动领取登录奖励", "自动领取登录奖励(强化石)", 8, 88, 167, 24},
        {"自动领取离线经验", "自动领取离线经验", 8, 112, 150, 24},
        {"自动领取副本补偿", "自动领取副本补偿", 8, 136, 150, 24},
        {"自动帮派福利", "自动帮派福利", 8, 160, 150, 24},
        {"自动帮派祈福", "自动帮派祈福", 8, 184, 150, 24},
        {"自动关闭聊天窗口", "自动关闭聊天窗口", 8, 208, 150, 24},
        {"自动隐藏其它人物", "自动隐藏其它人物", 8, 232, 150, 24},
        {"任务栏显示图标", "任务栏显示图标[需要重启]", 8, 256, 167, 24},
        {"自动到仓库取宝图", "自动到仓库取宝图", 8, 280, 119, 24},
        {"优先使用筋斗云", "优先使用筋斗云", 200, 64, 150, 24},
        {"使用和平模式挂机", "使用和平模式挂机", 200, 88, 150, 24},
        {"自动领取在线奖励", "自动领取在线奖励", 200, 112, 150, 24},
        {"自动喂养宠物", "自动喂养宠物", 200, 136, 150, 24},
        {"自动购买宠物口粮", "自动购买宠物口粮", 200, 160, 150, 24},
        {"自动修炼静脉", "自动修炼静脉", 200, 184, 150, 24},
        {"自动学习升级技能", "自动学习升级技能", 200, 208, 150, 24},
    };
    for (const Placed& b : boxes)
        checkBox(optionGroup_, b.name, QString::fromUtf8(b.text), b.x, b.y, b.w, b.h);

    // The form puts it on the window at (408, 256), which is inside the
    // options group, below "自动学习升级技能": it belongs to the first page.
    const QPoint petBox = QPoint(408, 256) - QPoint(-8, 0) - kOptionGroupOnTabs;
    checkBox(optionGroup_, "自动宠物砸蛋", QStringLiteral("自动宠物砸蛋(出战宠物)"), petBox.x(),
             petBox.y(), 160, 24);

    // The page learns its place when the tab control lays itself out.
    tasksPage_->installEventFilter(this);
    tasksPage_->parentWidget()->installEventFilter(this);
    placeOnTasksPage();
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
        const bool ticked = read(kQuestTicks, name, options::kFalse) == fromView(options::kTrue);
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
    const bool ticked = fromStd(game_.settings.readSetting(
                            kQuestTicks, toStd(name), options::kFalse)) == fromView(options::kTrue);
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
    if ((watched == tasksPage_ || watched == tasksPage_->parentWidget()) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeOnTasksPage();
        return false;
    }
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
