/*
 * Lets the user edit the notification settings. The constructor fills the check boxes and the
 * address field from the settings, and store() compares each widget with the stored value and
 * writes the differences in one call. OK stores and closes. The test button stores too but leaves
 * the dialog open, so a later Cancel does not take back what a test has stored.
 */
#include "app/notification_settings_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/notification_center.h"
#include "settings/settings_file.h"
#include "web/notification_poster.h"

namespace {
constexpr const char* kSection = "配置";

struct Box {
    const char* key;
    const char* label;
};
// The key serves as both the setting's key and the check box's object name, so renaming one
// changes the other. The boxes appear in this order.
constexpr Box kBoxes[] = {
    {"桌面通知", "在桌面上显示通知"},
    {"通知运行结束", "今天的任务做完时（附当天统计）"},
    {"通知辅助放弃", "辅助放弃并停止时（提示框的内容）"},
    {"通知看门狗", "看门狗发现辅助卡住时"},
    {"通知游戏断开", "游戏画面丢失和恢复时"},
    {"通知异常结束", "启动时发现上次程序在运行中结束"},
};
}  // namespace

NotificationSettingsWindow::NotificationSettingsWindow(SettingsFile& settings,
                                                       std::function<void()> sendTest,
                                                       QWidget* parent)
    : QDialog(parent), settings_(settings), sendTest_(std::move(sendTest)) {
    setObjectName("通知设置");
    setWindowTitle("通知设置");
    auto* events = new QGroupBox("通知哪些事");
    auto* eventsLayout = new QVBoxLayout(events);
    for (const Box& box : kBoxes) {
        auto* check = new QCheckBox(box.label);
        check->setObjectName(box.key);
        check->setChecked(settings_.readSetting(kSection, box.key, "真") == "真");
        eventsLayout->addWidget(check);
        // Only the pointer to the key is kept; it stays valid because the keys are string
        // literals.
        boxes_.emplace_back(check, box.key);
    }
    auto* web = new QGroupBox("通知网址（可选）");
    auto* webLayout = new QFormLayout(web);
    address_ =
        new QLineEdit(QString::fromStdString(settings_.readSetting(kSection, "通知网址", "")));
    address_->setObjectName("通知网址");
    // Shown only while edited: it may hold the user's token.
    address_->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    address_->setPlaceholderText("http:// 或 https:// 开头，每件事发一个 JSON（POST）");
    redacted_ = new QLabel;
    redacted_->setObjectName("通知网址摘要");
    webLayout->addRow("网址", address_);
    webLayout->addRow("", redacted_);
    // Connected after the field got its first text, so the label needs the one direct call that
    // follows.
    connect(address_, &QLineEdit::textChanged, this, &NotificationSettingsWindow::showRedacted);
    showRedacted();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* test = buttons->addButton("发送测试通知", QDialogButtonBox::ActionRole);
    test->setObjectName("发送测试通知");
    connect(test, &QPushButton::clicked, this, [this] {
        // The callback takes no values from the window, so they have to be in the settings before
        // it runs.
        store();
        if (sendTest_) sendTest_();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        store();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(events);
    layout->addWidget(web);
    layout->addWidget(buttons);
}

void NotificationSettingsWindow::showRedacted() {
    // Trimmed as in store(), so the label judges the text that would be stored.
    const std::string text = address_->text().trimmed().toStdString();
    if (text.empty())
        redacted_->setText("未设置：只在桌面上通知");
    else if (!NotificationPoster::usable(text))
        redacted_->setText("这不是 http 或 https 网址");
    else
        redacted_->setText(QString::fromStdString("发往 " + NotificationPoster::redacted(text)));
}

void NotificationSettingsWindow::store() {
    std::vector<SettingsFile::Item> changed;
    for (const auto& [check, key] : boxes_) {
        const std::string value = check->isChecked() ? "真" : "假";
        // A missing key counts as "真": with the box ticked nothing is written, with it unticked
        // "假" is.
        if (settings_.readSetting(kSection, key, "真") != value)
            changed.push_back({kSection, key, value});
    }
    const std::string address = address_->text().trimmed().toStdString();
    if (settings_.readSetting(kSection, "通知网址", "") != address)
        changed.push_back({kSection, "通知网址", address});
    if (changed.empty()) return;
    // Tightened before the address is written, so it is never readable by others.
    NotificationCenter::protectSettingsFile(settings_.path(), !address.empty());
    settings_.writeSettings(changed);
    // The first call does nothing while the file does not exist yet; this one covers a file that
    // the write has created.
    NotificationCenter::protectSettingsFile(settings_.path(), !address.empty());
}
