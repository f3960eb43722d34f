// How the settings window looks with this platform's fonts: every text fits
// its control's box at the form's places, each page shows only its own
// controls, the window has no empty band, and the Trial Road stage takes
// digits only. Needs an X display (Xvfb).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_window.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "core/shell.h"
#include "settings/settings_file.h"
#include "settings_fakes.h"

namespace {

class SettingsLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/settings-layout-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        settings_ = std::make_unique<SettingsFile>(dir_ + "/Config.ini");
        game_.reset(new Game{plugin_, pacer_, *settings_, shell_, dir_, nullptr, {}});
        window_ = std::make_unique<SettingsWindow>(*game_, nullptr);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    template <typename T>
    T* find(const char* name) {
        return window_->findChild<T*>(QString::fromUtf8(name));
    }
    QTabWidget* tabs() { return find<QTabWidget>("选择夹1"); }
    void showPage(int index) {
        QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          tabs()->tabBar()->tabRect(index).center());
        QApplication::processEvents();
    }
    // Where a control sits in its form parent's coordinates.
    QRect formRect(QWidget* w, QWidget* formParent) {
        return QRect(w->mapTo(formParent, QPoint(0, 0)), w->size());
    }

    RecordingPlugin plugin_;
    VirtualPacer pacer_;
    RecordingShell shell_;
    std::string dir_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<SettingsWindow> window_;
};

std::string name(QWidget* w) { return w->objectName().toStdString(); }

// The texts of the window's controls, each with the widget that draws it.
struct Drawn {
    QWidget* widget;
    QString text;
};

std::vector<Drawn> drawnTexts(QWidget* window, QTabBar* tabBar) {
    std::vector<Drawn> out;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->objectName().isEmpty()) out.push_back({label, label->text()});
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (!button->objectName().isEmpty()) out.push_back({button, button->text()});
    for (QGroupBox* group : window->findChildren<QGroupBox*>())
        out.push_back({group, group->title()});
    for (QComboBox* box : window->findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i) out.push_back({box, box->itemText(i)});
    for (int i = 0; i < tabBar->count(); ++i) out.push_back({tabBar, tabBar->tabText(i)});
    return out;
}

// Invisible characters that only steer line breaking.
bool drawsNothing(char32_t c) { return c == 0x2060 || c == '\n' || c == ' '; }

// Every text is drawn at 11 pixels or more in a font that has each of its
// characters, so that no character falls back to another font or a box.
TEST_F(SettingsLayoutTest, EveryTextIsDrawnLargeEnoughInAFontWithAllItsGlyphs) {
    const std::vector<Drawn> texts = drawnTexts(window_.get(), tabs()->tabBar());
    ASSERT_GE(texts.size(), 7u + 2 + 4 + 17 + 2 + 5 + 2);
    for (const Drawn& d : texts) {
        SCOPED_TRACE(name(d.widget) + " " + d.text.toStdString());
        const QFont font = d.widget->font();
        EXPECT_GE(QFontInfo(font).pixelSize(), 11);
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        for (char32_t c : d.text.toUcs4()) {
            if (drawsNothing(c)) continue;
            EXPECT_TRUE(raw.supportsCharacter(c)) << QString::fromUcs4(&c, 1).toStdString()
                                                  << " not in " << raw.familyName().toStdString();
        }
    }
}

// The box a control's text takes, in its parent's coordinates: a label's
// text where its alignment puts it, any other control's whole box.
QRect textBox(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QFontMetrics metrics(label->font());
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        QRect r = metrics.boundingRect(label->contentsRect(), flags, label->text());
        return r.translated(label->pos());
    }
    return w->geometry();
}

// Every label, check box and button shows its whole text in its box,
// measured with the font that draws it; a label may be taller than the form
// has it only downwards, and no text lies over another control.
TEST_F(SettingsLayoutTest, EveryTextFitsItsBoxAndLiesOverNoOtherControl) {
    int checked = 0;
    for (QLabel* label : window_->findChildren<QLabel*>()) {
        if (label->objectName().isEmpty()) continue;
        SCOPED_TRACE(name(label));
        const QFontMetrics metrics(label->font());
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, label->width(), 100000),
                                 label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
        EXPECT_LE(needed.width(), label->width());
        EXPECT_LE(needed.height(), label->height());
        ++checked;
    }
    for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
        if (button->objectName().isEmpty() || button->parent() == tabs()->tabBar()) continue;
        SCOPED_TRACE(name(button));
        EXPECT_LE(button->sizeHint().width(), button->width());
        EXPECT_LE(button->sizeHint().height(), button->height());
        ++checked;
    }
    for (QGroupBox* group : window_->findChildren<QGroupBox*>()) {
        SCOPED_TRACE(name(group));
        EXPECT_LE(group->fontMetrics().horizontalAdvance(group->title()) + 16, group->width());
    }
    EXPECT_EQ(checked, 7 + 2 + 4 + 17);

    // The hint grows down from the form's place to above 上升 at most.
    auto* hint = find<QLabel>("标签6");
    EXPECT_EQ(hint->geometry().topLeft(), QPoint(111, 28));
    EXPECT_EQ(hint->width(), 86);
    EXPECT_LE(hint->geometry().bottom(), find<QWidget>("上升")->geometry().top() - 1);

    for (QGroupBox* group : window_->findChildren<QGroupBox*>()) {
        const QList<QWidget*> controls = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* a : controls) {
            for (QWidget* b : controls) {
                if (a == b || a->objectName().isEmpty() || b->objectName().isEmpty()) continue;
                EXPECT_FALSE(textBox(a).intersects(textBox(b))) << name(a) << " " << name(b);
            }
        }
    }
}

// The hint breaks between words, never inside one.
TEST_F(SettingsLayoutTest, TheHintBreaksBetweenWords) {
    auto* hint = find<QLabel>("标签6");
    // As the label lays out its plain text: a line end ends a line.
    const QString text = QString(hint->text()).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, hint->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(hint->width());
        lines << text.mid(line.textStart(), line.textLength())
                     .remove(QChar(0x2060))
                     .remove(QChar::LineSeparator)
                     .trimmed();
    }
    layout.endLayout();
    // Five lines of the form: some of them wrapped.
    EXPECT_GT(lines.size(), 5) << lines.join('|').toStdString();
    for (const char* broken : {"位置", "选中", "单击", "鼠标", "项目", "移动", "指定"}) {
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString across = lines[i].right(1) + lines[i + 1].left(1);
            EXPECT_NE(across, QString::fromUtf8(broken)) << lines.join('|').toStdString();
        }
    }
}

// The tab control fills the window: no empty band below or beside it. The
// form gives the window's outer size (604 x 393 with the title bar and the
// frame); its client area is what the tab control covers.
TEST_F(SettingsLayoutTest, TheTabControlFillsTheWindow) {
    const QRect visible = tabs()->geometry() & window_->rect();
    EXPECT_EQ(visible, window_->rect());
    EXPECT_EQ(window_->size(), QSize(600, 368));
}

// The controls of 挂机任务 belong to that page, at the form's places on the
// tab control, and nothing of it shows through on 设置说明; the group boxes'
// frames and titles lie inside the page, not clipped by its edges.
TEST_F(SettingsLayoutTest, EachControlBelongsToItsPage) {
    QWidget* tasksPage = tabs()->widget(0);
    struct Placed {
        const char* name;
        QRect onTabs;  // in the tab control's coordinates
    };
    const Placed placed[] = {
        {"分组框1", {10, 24, 200, 336}},
        {"分组框2", {217, 24, 384, 336}},
        // On the window at (408, 256): the tab control starts at x = -8.
        {"自动宠物砸蛋", {416, 256, 160, 24}},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        QWidget* w = find<QWidget>(p.name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(tasksPage->isAncestorOf(w));
        EXPECT_EQ(formRect(w, tabs()), p.onTabs);
        EXPECT_TRUE(tasksPage->rect().contains(formRect(w, tasksPage)))
            << "page " << tasksPage->geometry().y() << " control " << formRect(w, tasksPage).y()
            << " tab bar " << tabs()->tabBar()->height() << " at "
            << QFontInfo(tabs()->tabBar()->font()).pixelSize() << " px";
    }
    // The left edge of 任务选择 is inside the window.
    EXPECT_GE(formRect(find<QWidget>("分组框1"), window_.get()).left(), 0);

    showPage(1);
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        EXPECT_FALSE(find<QWidget>(p.name)->isVisible());
    }
    showPage(0);
    for (const Placed& p : placed) EXPECT_TRUE(find<QWidget>(p.name)->isVisible()) << p.name;
}

TEST_F(SettingsLayoutTest, TrialStageTakesDigitsOnly) {
    auto* stage = find<QLineEdit>("试炼之路关数");
    stage->clear();
    stage->setFocus();
    QTest::keyClicks(stage, "1a2 -3.x");
    EXPECT_EQ(stage->text(), "123");
}
}  // namespace
