#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>

class QLabel;
class QListWidget;

// "查看日志": today's journal, one row per line, following new lines as they
// are written. Selecting a line that names a picture shows the picture.
class JournalWindow : public QDialog {
    Q_OBJECT
public:
    // todayPath: the journal file of the current day (asked again at every
    // look, so the window moves on to the next day's file).
    JournalWindow(std::function<std::string()> todayPath, QWidget* parent = nullptr);

    // Reads what has been added to the file since the last look.
    void readNewLines();

private:
    void showPictureOfRow(int row);

    std::function<std::string()> todayPath_;
    std::string path_;
    qint64 offset_ = 0;
    QByteArray partial_;
    QListWidget* lines_ = nullptr;
    QLabel* picture_ = nullptr;
    QTimer follow_;
};
