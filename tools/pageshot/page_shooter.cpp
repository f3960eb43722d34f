#include "page_shooter.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>

namespace {

// Passes the page's console messages on to stderr, so a broken page says why.
class ConsolePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString& source) override {
        std::fprintf(stderr, "page: %s:%d: %s\n", qPrintable(source), line, qPrintable(message));
    }
};

constexpr int kPageWidth = 1007;
constexpr int kPageHeight = 635;
constexpr int kPollMs = 100;
}  // namespace

PageShooter::PageShooter(Job job, QObject* parent)
    : QObject(parent), job_(std::move(job)), view_(new QWebEngineView) {
    view_->setPage(new ConsolePage(view_));
    view_->setFixedSize(kPageWidth, kPageHeight);
    view_->setZoomFactor(1.0);
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] { fail(QStringLiteral("timed out")); });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (!ok && job_.errorPage) {
            nextShot();
            return;
        }
        if (!ok) {
            fail(QStringLiteral("the page did not load: ") + job_.url);
            return;
        }
        pollReady();
    });
}

// The view has no parent, so it is deleted here; the page is its child and goes with it.
PageShooter::~PageShooter() { delete view_; }

void PageShooter::start() {
    // This one limit covers the load and all readiness polls, until nextShot restarts the timer.
    timeout_.start(job_.timeoutMs);
    view_->move(0, 0);
    view_->show();
    view_->load(QUrl(job_.url));
}

void PageShooter::pollReady() {
    if (finished_) return;
    // The !!( ) makes the answer a plain boolean, so an expression that yields an object counts as
    // ready.
    view_->page()->runJavaScript(QStringLiteral("!!(") + job_.readyExpression + QStringLiteral(")"),
                                 [this](const QVariant& ready) {
                                     if (finished_) return;
                                     if (ready.toBool())
                                         nextShot();
                                     else
                                         QTimer::singleShot(kPollMs, this, [this] { pollReady(); });
                                 });
}

void PageShooter::nextShot() {
    if (finished_) return;
    if (next_ == job_.scripts.size()) {
        finished_ = true;
        timeout_.stop();
        emit done(true);
        return;
    }
    timeout_.start(job_.timeoutMs);
    const QString& script = job_.scripts[next_];
    if (script.isEmpty()) {
        // A shot without a script still waits, so the page has time to draw.
        QTimer::singleShot(job_.settleMs, this, [this] { capture(QString()); });
        return;
    }
    view_->page()->runJavaScript(script, [this](const QVariant& result) {
        if (finished_) return;
        const QString text = result.toString();
        QTimer::singleShot(job_.settleMs, this, [this, text] { capture(text); });
    });
}

void PageShooter::capture(const QString& result) {
    if (finished_) return;
    const QImage image = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.width() != kPageWidth || image.height() != kPageHeight) {
        fail(QStringLiteral("captured %1 x %2 instead of the page size")
                 .arg(image.width())
                 .arg(image.height()));
        return;
    }
    emit shotTaken(static_cast<int>(next_), image, result);
    ++next_;
    nextShot();
}

void PageShooter::fail(const QString& message) {
    if (finished_) return;
    finished_ = true;
    timeout_.stop();
    // Set before the signal, so that a slot on done can read error().
    error_ = message;
    emit done(false);
}
