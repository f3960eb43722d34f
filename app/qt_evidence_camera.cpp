#include "app/qt_evidence_camera.h"

#include <QImage>
#include <QString>
#include <chrono>
#include <thread>

#include "app/qt_frame_source.h"
#include "app/ui_dispatcher.h"
#include "core/atomic_save.h"
#include "core/stop.h"

namespace {
// The page's place in the client area.
constexpr int kPageLeft = 4, kPageTop = 50, kPageWidth = 1007, kPageHeight = 635;
// How long a picture waits for the page to be drawn, and how often it looks.
constexpr auto kDrawWait = std::chrono::milliseconds(3000);
constexpr auto kDrawLook = std::chrono::milliseconds(100);
// How long after a navigation a picture waits for the page to settle.
constexpr std::int64_t kSettleMs = 5000;

std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void QtEvidenceCamera::noteNavigation() { navigatedAtMs_ = steadyMs(); }

bool QtEvidenceCamera::justNavigated() const { return steadyMs() - navigatedAtMs_ < kSettleMs; }

bool QtEvidenceCamera::drawn(const QImage& before, const QImage& now) {
    return !pageIsBlank(now) && before == now;
}

QtEvidenceCamera::QtEvidenceCamera(QtFrameSource& frames, UiDispatcher& ui)
    : frames_(frames), ui_(ui) {}

bool QtEvidenceCamera::pageIsBlank(const QImage& clientArea) {
    const int right = std::min(clientArea.width(), kPageLeft + kPageWidth);
    const int bottom = std::min(clientArea.height(), kPageTop + kPageHeight);
    if (right <= kPageLeft || bottom <= kPageTop) return true;
    const QRgb first = clientArea.pixel(kPageLeft, kPageTop);
    for (int y = kPageTop; y < bottom; y += 3)
        for (int x = kPageLeft; x < right; x += 3)
            if (clientArea.pixel(x, y) != first) return false;
    return true;
}

bool QtEvidenceCamera::savePicture(const std::string& path) {
    QImage image;
    if (!ui_.call([&] { image = frames_.grabClientArea(); }) || image.isNull()) return false;
    if (!ui_.onUiThread() && (justNavigated() || pageIsBlank(image))) {
        const auto until = std::chrono::steady_clock::now() + kDrawWait;
        while (std::chrono::steady_clock::now() < until && !currentStopToken().stop_requested()) {
            std::this_thread::sleep_for(kDrawLook);
            QImage again;
            if (!ui_.call([&] { again = frames_.grabClientArea(); }) || again.isNull()) break;
            const bool done = drawn(image, again);
            image = std::move(again);
            if (done) break;
        }
    }
    // Encoded on the calling thread, so the UI thread only grabs.
    return saveThroughTemporary(path, [&](const std::string& temporary) {
        return image.save(QString::fromStdString(temporary), "PNG");
    });
}
