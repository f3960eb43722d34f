#include "app/settings_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <algorithm>
#include <initializer_list>

#include "settings/option_keys.h"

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

SettingsForm::SettingsForm(QWidget& window) : QObject(&window), window_(window) {
    // The form's 604 x 393 is the outer size, with the title bar and the
    // frame; the client area is what the tab control covers.
    window_.setFixedSize(kClientSize);
    build();
    // The form's controls are sized for a 12-pixel font.
    window_.setFont(fontWithEveryGlyph());
    fitTexts();
}

QListWidget* SettingsForm::questList() const { return questList_; }

QPushButton* SettingsForm::button(const char* name) const {
    return window_.findChild<QPushButton*>(QString::fromUtf8(name));
}

bool SettingsForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == tasksPage_ || watched == tasksPage_->parentWidget()) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeOnTasksPage();
    return QObject::eventFilter(watched, event);
}

// The window's texts are drawn in one font that holds every character they
// use: the desktop's own when it does, else the first Chinese font that does.
// A font without them would have each missing character drawn from another
// font of another size and look, or as a box where none has it.
QFont SettingsForm::fontWithEveryGlyph() const {
    QString texts;
    for (const QLabel* label : window_.findChildren<QLabel*>()) texts += label->text();
    for (const QAbstractButton* button : window_.findChildren<QAbstractButton*>())
        texts += button->text();
    for (const QGroupBox* group : window_.findChildren<QGroupBox*>()) texts += group->title();
    for (const QComboBox* box : window_.findChildren<QComboBox*>())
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
    QFont font = window_.font();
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
void SettingsForm::fitTexts() {
    QLabel* hint = window_.findChild<QLabel*>(QStringLiteral("标签6"));
    const int hintBottom = window_.findChild<QWidget*>(QStringLiteral("上升"))->y() - 1;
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
    for (QLabel* label : window_.findChildren<QLabel*>()) texts << label;
    for (QAbstractButton* button : window_.findChildren<QAbstractButton*>()) texts << button;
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
    style->setParent(&window_);
    tabs_->tabBar()->setStyle(style);
}

// Keeps the controls of 挂机任务 at the form's places on the tab control,
// wherever the tab control puts its page.
void SettingsForm::placeOnTasksPage() {
    const QPoint page = tasksPage_->mapTo(tabs_, QPoint(0, 0));
    questGroup_->move(kQuestGroupOnTabs - page);
    optionGroup_->move(kOptionGroupOnTabs - page);
}

QCheckBox* SettingsForm::checkBox(QWidget* parent, const char* name, const QString& text, int x,
                                  int y, int w, int h) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(x, y, w, h);
    return box;
}

void SettingsForm::build() {
    tabs_ = new QTabWidget(&window_);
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
    for (const ListButton& row : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(row.text), questGroup_);
        button->setObjectName(QString::fromUtf8(row.name));
        button->setGeometry(112, row.y, 80, 32);
        // Enter in the edit box must not press a list button.
        button->setAutoDefault(false);
    }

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

    auto* trialStage = new QLineEdit(QStringLiteral("10"), optionGroup_);
    trialStage->setObjectName(QStringLiteral("试炼之路关数"));
    trialStage->setGeometry(90, 68, 50, 20);
    // The stage is a number: typing takes digits only. A stored value is
    // shown and kept as it is.
    trialStage->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), trialStage));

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
