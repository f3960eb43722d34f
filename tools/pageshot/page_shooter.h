#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

class QWebEngineView;

// Loads a page in a browser view of the game page's size, waits until a
// readiness expression holds, optionally runs a script, and captures the
// view. Finishes with done(ok).
class PageShooter : public QObject {
    Q_OBJECT
public:
    struct Job {
        QString url;
        QString readyExpression = QStringLiteral("document.readyState === 'complete'");
        QString script;        // run after the page is ready; its result is kept
        int settleMs = 400;    // wait after the script so the page has drawn
        int timeoutMs = 30000;
    };

    explicit PageShooter(Job job, QObject* parent = nullptr);
    ~PageShooter() override;

    void start();
    const QImage& image() const { return image_; }
    const QString& scriptResult() const { return scriptResult_; }
    const QString& error() const { return error_; }

signals:
    void done(bool ok);

private:
    void pollReady();
    void runScript();
    void capture();
    void fail(const QString& message);

    Job job_;
    QWebEngineView* view_;
    QTimer timeout_;
    QImage image_;
    QString scriptResult_;
    QString error_;
    bool finished_ = false;
};
