// How the settings window looks with this platform's fonts: every text fits
// its control's box at the form's places, each page shows only its own
// controls, the window has no empty band, and the Trial Road stage takes
// digits only. Needs an X display (Xvfb).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <string>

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

// Every label, check box and button shows its whole text in its box.
TEST_F(SettingsLayoutTest, EveryTextFitsItsBox) {
    int checked = 0;
    for (QLabel* label : window_->findChildren<QLabel*>()) {
        if (label->objectName().isEmpty()) continue;
        SCOPED_TRACE(name(label));
        const QSize hint = label->sizeHint();
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        } else {
            EXPECT_LE(hint.width(), label->width());
            EXPECT_LE(hint.height(), label->height());
        }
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
            << "page " << tasksPage->geometry().y() << " control " << formRect(w, tasksPage).y();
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
