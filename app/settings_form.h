#pragma once

#include <QFont>
#include <QObject>
#include <QString>

class QCheckBox;
class QEvent;
class QGroupBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

// The controls of the settings window at the form's places: the tab control
// with its pages 挂机任务 and 设置说明, the quest list with its tip and
// buttons, the options. Each control has the form's name as its object name;
// an option's control is named after its key in "配置". Every text is drawn
// in one font that holds all its characters, no smaller than 11 pixels; the
// tip beside the list grows downward into the form's free space.
class SettingsForm : public QObject {
    Q_OBJECT

public:
    // Builds the controls as children of window, which gets the form's size.
    explicit SettingsForm(QWidget& window);

    QListWidget* questList() const;
    QPushButton* button(const char* name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                        int h);
    QFont fontWithEveryGlyph() const;
    void fitTexts();
    void placeOnTasksPage();

    QWidget& window_;
    QTabWidget* tabs_ = nullptr;
    QWidget* tasksPage_ = nullptr;
    QGroupBox* questGroup_ = nullptr;
    QGroupBox* optionGroup_ = nullptr;
    QListWidget* questList_ = nullptr;
};
