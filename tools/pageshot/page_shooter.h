#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

class QWebEngineView;

// Loads a page in a browser view of the game page's size, waits until a
// readiness expression holds, then takes one shot per script: runs the
// script, lets the page draw, and captures the view. Reports each shot with
// shotTaken and ends with done(ok).
class PageShooter : public QObject {
    Q_OBJECT
public:
    struct Job {
        QString url;
        QString readyExpression = QStringLiteral("document.readyState === 'complete'");
        std::vector<QString> scripts{QString()};  // one shot each; empty: no script
        int settleMs = 400;                       // wait after a script so the page has drawn
        int timeoutMs = 30000;                    // for loading, and again for each shot
        bool errorPage = false;  // a page that fails to load is shot as the browser shows it
    };

    explicit PageShooter(Job job, QObject* parent = nullptr);
    ~PageShooter() override;

    void start();
    const QString& error() const { return error_; }

signals:
    // The page as shown after script number `index`, and the script's result.
    void shotTaken(int index, const QImage& image, const QString& result);
    void done(bool ok);

private:
    void pollReady();
    void nextShot();
    void capture(const QString& result);
    void fail(const QString& message);

    Job job_;
    QWebEngineView* view_;
    QTimer timeout_;
    std::size_t next_ = 0;
    QString error_;
    bool finished_ = false;
};
