#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// "查看日志": a day's journal, one row per line, kinds and reasons in Chinese,
// with a filter by kind and by day and a search for text. Today's journal is
// followed as lines are written. Selecting a line that names a picture shows
// it; a double click (or 查看原图) opens it at full size. 导出报告 writes the
// chosen days, their pictures and the settings (without the notification
// address) into one archive for whoever helps.
class JournalWindow : public QDialog {
    Q_OBJECT
public:
    struct ReportSources {
        // The run directory (logs/ and Config.ini are in it).
        std::string runDir;
        // Text that must not leave the machine: the notification address.
        std::function<std::string()> secret;
        // The user's own data files to add, relative to the run directory.
        std::vector<std::string> extraFiles;
    };

    // todayPath: the journal file of the current day (asked again at every
    // look, so the window moves on to the next day's file).
    explicit JournalWindow(std::function<std::string()> todayPath, QWidget* parent = nullptr);
    JournalWindow(std::function<std::string()> todayPath, ReportSources report,
                  QWidget* parent = nullptr);

    // Reads what has been added to the shown file since the last look.
    void readNewLines();
    // Shows the journal of day ("YYYY-MM-DD"); today's is followed.
    void showDay(const QString& day);
    // Writes the report of days to target; the message for the user.
    QString exportReport(const QStringList& days, const QString& target);

private:
    void fillDays();
    void applyFilter();
    void applyFilter(QListWidgetItem* item);
    void showPictureOfRow(int row);
    void openFullPicture();
    void chooseAndExport();
    QString picturePath(QListWidgetItem* item) const;
    QString todayName() const;

    std::function<std::string()> todayPath_;
    ReportSources report_;
    std::string path_;
    bool following_ = true;
    qint64 offset_ = 0;
    QByteArray partial_;
    QComboBox* day_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLineEdit* find_ = nullptr;
    QListWidget* lines_ = nullptr;
    QLabel* picture_ = nullptr;
    QTimer follow_;
};
