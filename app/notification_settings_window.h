#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class SettingsFile;

// "通知设置": which events are told, on the desktop and to an address. The
// address may hold a token: the field shows it only while it is edited, and
// the label beside it only its scheme, host and port. Stored on 确定.
class NotificationSettingsWindow : public QDialog {
    Q_OBJECT
public:
    // sendTest: tells a test notification with the stored settings.
    NotificationSettingsWindow(SettingsFile& settings, std::function<void()> sendTest,
                               QWidget* parent = nullptr);

    // Writes the window's values to Config.ini (only those that changed).
    void store();

private:
    void showRedacted();

    SettingsFile& settings_;
    std::function<void()> sendTest_;
    QLineEdit* address_ = nullptr;
    QLabel* redacted_ = nullptr;
    std::vector<std::pair<QCheckBox*, const char*>> boxes_;
};
