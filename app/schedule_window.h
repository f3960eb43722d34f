#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "core/autostart_entry.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class SettingsFile;

// "定时启动": the daily schedule of the idle assistant (on or off, start
// times, days), what follows its walked list, and whether the program starts
// with the desktop. Loads from Config.ini (section "定时启动") and the
// autostart entry when created; "保存" checks and stores, "取消" or the close
// box leave everything as it was. A value the window cannot take is named
// in the window, which stays open.
class ScheduleWindow : public QDialog {
    Q_OBJECT
public:
    // program, runDir: what the autostart entry runs (runDir empty: the
    // program's own folder).
    ScheduleWindow(SettingsFile& settings, AutostartEntry autostart, std::string program,
                   std::string runDir, QWidget* parent = nullptr);

    // Checks and stores; false (the window says why) when something cannot
    // be stored.
    bool save();
    // Whether the last save changed a stored value or the autostart entry.
    bool changed() const { return changed_; }

private:
    void load();

    SettingsFile& settings_;
    AutostartEntry autostart_;
    std::string program_;
    std::string runDir_;
    QCheckBox* enabled_ = nullptr;
    QLineEdit* times_ = nullptr;
    std::array<QCheckBox*, 7> days_{};
    QComboBox* afterList_ = nullptr;
    QCheckBox* withDesktop_ = nullptr;
    QLabel* error_ = nullptr;
    bool changed_ = false;
};
