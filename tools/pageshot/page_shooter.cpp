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
        if (!ok) {
            fail(QStringLiteral("the page did not load: ") + job_.url);
            return;
        }
        pollReady();
    });
}

PageShooter::~PageShooter() { delete view_; }

void PageShooter::start() {
    timeout_.start(job_.timeoutMs);
    view_->move(0, 0);
    view_->show();
    view_->load(QUrl(job_.url));
}

void PageShooter::pollReady() {
    if (finished_) return;
    view_->page()->runJavaScript(QStringLiteral("!!(") + job_.readyExpression + QStringLiteral(")"),
                                 [this](const QVariant& ready) {
                                     if (finished_) return;
                                     if (ready.toBool())
                                         runScript();
                                     else
                                         QTimer::singleShot(kPollMs, this, [this] { pollReady(); });
                                 });
}

void PageShooter::runScript() {
    if (job_.script.isEmpty()) {
        QTimer::singleShot(job_.settleMs, this, [this] { capture(); });
        return;
    }
    view_->page()->runJavaScript(job_.script, [this](const QVariant& result) {
        if (finished_) return;
        scriptResult_ = result.toString();
        QTimer::singleShot(job_.settleMs, this, [this] { capture(); });
    });
}

void PageShooter::capture() {
    if (finished_) return;
    image_ = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image_.width() != kPageWidth || image_.height() != kPageHeight) {
        fail(QStringLiteral("captured %1 x %2 instead of the page size")
                 .arg(image_.width())
                 .arg(image_.height()));
        return;
    }
    finished_ = true;
    timeout_.stop();
    emit done(true);
}

void PageShooter::fail(const QString& message) {
    if (finished_) return;
    finished_ = true;
    timeout_.stop();
    error_ = message;
    emit done(false);
}
