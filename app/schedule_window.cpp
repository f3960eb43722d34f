/*
 * Edits the daily start schedule and the desktop autostart entry in one dialog. The constructor
 * builds the widgets and then fills them through load(), which reads the settings and asks the
 * autostart entry whether it is present. The save button runs save(), which turns the widgets back
 * into texts, parses them with the same fromTexts() that load() uses, and closes the dialog only
 * on success. The autostart entry is changed before the settings are written, so a failure there
 * leaves the settings as they were.
 */
#include "app/schedule_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "core/daily_schedule.h"
#include "settings/settings_file.h"

namespace {
using S = ScheduleSettings;
}

// The program and run directory are only kept here; save() hands them to the autostart entry when
// it creates one.
ScheduleWindow::ScheduleWindow(SettingsFile& settings, AutostartEntry autostart,
                               std::string program, std::string runDir, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      autostart_(std::move(autostart)),
      program_(std::move(program)),
      runDir_(std::move(runDir)) {
    setObjectName("ScheduleWindow");
    setWindowTitle("定时启动");

    auto* schedule = new QGroupBox("每日定时", this);
    enabled_ = new QCheckBox("按时自动启用挂机辅助", schedule);
    enabled_->setObjectName(S::kEnabledKey);
    times_ = new QLineEdit(schedule);
    times_->setObjectName(S::kTimesKey);
    times_->setPlaceholderText("例如 08:00|20:30");
    auto* days = new QHBoxLayout;
    for (std::size_t d = 0; d < days_.size(); ++d) {
        days_[d] = new QCheckBox(QString("周") + S::kDayNames[d], schedule);
        days_[d]->setObjectName(QString(S::kDaysKey) + S::kDayNames[d]);
        days->addWidget(days_[d]);
    }
    afterList_ = new QComboBox(schedule);
    afterList_->setObjectName(S::kAfterListKey);
    // The order of these texts must match the values of afterList, because load() casts that value
    // straight to a list index.
    for (const char* text : S::kAfterListTexts) afterList_->addItem(text);
    auto* form = new QFormLayout(schedule);
    form->addRow(enabled_);
    form->addRow("启动时间", times_);
    form->addRow("启动日", days);
    form->addRow("任务完成后", afterList_);
    auto* note = new QLabel(
        "到了启动时间，如果没有辅助在运行、辅助设置没有打开、今天的任务也还没做完，"
        "就启用挂机辅助。多个时间用 | 分开。",
        schedule);
    note->setWordWrap(true);
    form->addRow(note);

    withDesktop_ = new QCheckBox("登录桌面时自动打开本程序", this);
    withDesktop_->setObjectName("开机自动启动");

    error_ = new QLabel(this);
    error_->setObjectName("错误提示");
    error_->setStyleSheet("color: #c00000");
    error_->setWordWrap(true);
    error_->hide();

    auto* buttons = new QDialogButtonBox(this);
    auto* saveButton = buttons->addButton("保存", QDialogButtonBox::AcceptRole);
    saveButton->setObjectName("保存");
    auto* cancelButton = buttons->addButton("取消", QDialogButtonBox::RejectRole);
    cancelButton->setObjectName("取消");
    // A failed save leaves the dialog open with the error text showing, so the user's input is not
    // lost.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save()) accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(schedule);
    layout->addWidget(withDesktop_);
    layout->addWidget(error_);
    layout->addWidget(buttons);
    load();
}

void ScheduleWindow::load() {
    const auto read = [this](const char* key, const char* fallback) {
        return settings_.readSetting(S::kSection, key, fallback);
    };
    const auto s =
        S::fromTexts(read(S::kEnabledKey, "假"), read(S::kTimesKey, ""),
                     read(S::kDaysKey, S::kAllDays), read(S::kAfterListKey, S::kAfterListTexts[0]));
    enabled_->setChecked(s.enabled);
    // As stored, so that a time the schedule cannot read is seen and mended.
    times_->setText(QString::fromStdString(read(S::kTimesKey, "")));
    // Slots in s.days are shifted by one against the boxes: box 0 shows s.days[1].
    for (std::size_t d = 0; d < days_.size(); ++d) days_[d]->setChecked(s.days[d + 1]);
    afterList_->setCurrentIndex(static_cast<int>(s.afterList));
    withDesktop_->setChecked(autostart_.present());
}

bool ScheduleWindow::save() {
    std::string bad;
    // Joins the names of the ticked days without a separator, so ticking the first and third boxes
    // gives kDayNames[0] followed by kDayNames[2].
    const std::string days = [this] {
        std::string out;
        for (std::size_t d = 0; d < days_.size(); ++d)
            if (days_[d]->isChecked()) out += S::kDayNames[d];
        return out;
    }();
    const auto s = S::fromTexts(enabled_->isChecked() ? "真" : "假", times_->text().toStdString(),
                                days, afterList_->currentText().toStdString(), &bad);
    QString problem;
    // An unreadable time blocks saving even with the schedule switched off; a missing time or day
    // matters only when it is on.
    if (!bad.empty())
        problem = "启动时间看不懂：" + QString::fromStdString(bad) +
                  "。请写成 08:00 这样的时:分，多个时间用 | 分开。";
    else if (s.enabled && s.startMinutes.empty())
        problem = "定时已勾选，请至少填写一个启动时间。";
    else if (s.enabled && days.empty())
        problem = "定时已勾选，请至少选择一个启动日。";
    std::string entryError;
    // The entry is touched only when the box differs from what is present now, and only once the
    // inputs have passed.
    const bool entryChanged = withDesktop_->isChecked() != autostart_.present();
    if (problem.isEmpty() && entryChanged) {
        const bool done = withDesktop_->isChecked()
                              ? autostart_.create(program_, runDir_, entryError)
                              : autostart_.remove(entryError);
        if (!done) problem = QString::fromStdString(entryError);
    }
    if (!problem.isEmpty()) {
        error_->setText(problem);
        error_->show();
        return false;
    }
    const std::vector<SettingsFile::Item> items = {
        {S::kSection, S::kEnabledKey, s.enabled ? "真" : "假"},
        {S::kSection, S::kTimesKey, s.timesText()},
        {S::kSection, S::kDaysKey, s.daysText()},
        {S::kSection, S::kAfterListKey, s.afterListText()}};
    changed_ = entryChanged;
    // The newline is the fallback for a missing key, so an absent enabled key differs from either
    // of its values and counts as a change. One difference is enough to write all four items
    // together.
    for (const auto& item : items)
        changed_ = changed_ || settings_.readSetting(item.section, item.key, "\n") != item.value;
    if (changed_) settings_.writeSettings(items);
    error_->hide();
    return true;
}
