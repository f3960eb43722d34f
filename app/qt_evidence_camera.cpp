#include "app/qt_evidence_camera.h"

#include <QImage>
#include <QString>

#include "app/qt_frame_source.h"
#include "app/ui_dispatcher.h"

QtEvidenceCamera::QtEvidenceCamera(QtFrameSource& frames, UiDispatcher& ui)
    : frames_(frames), ui_(ui) {}

bool QtEvidenceCamera::savePicture(const std::string& path) {
    QImage image;
    if (!ui_.call([&] { image = frames_.grabClientArea(); }) || image.isNull()) return false;
    // Encoded on the calling thread, so the UI thread only grabs.
    return image.save(QString::fromStdString(path), "PNG");
}
