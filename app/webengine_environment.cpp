#include "app/webengine_environment.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace {
// Chromium switches. The page must keep running and rendering while the main
// window is put away or covered, because the automation looks at it then.
const QStringList kChromiumFlags = {
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-default-apps",
    "--no-first-run",
    "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows",
    "--disable-renderer-backgrounding",
    "--force-device-scale-factor=1",
};
}  // namespace

void prepareWebEngineEnvironment() {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // Keep switches the user passed, and add ours after them.
    QString flags = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    for (const QString& flag : kChromiumFlags) {
        if (!flags.contains(flag)) flags += (flags.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.toLocal8Bit());

    // Chromium draws the page in software (--disable-gpu); Qt Quick's
    // software renderer puts its frames on the window as they are, where its
    // OpenGL renderer, on a machine without a usable GPU a software
    // rasteriser, would cost the process several times as much for each.
    // A backend the user chose stays.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");

    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");

    // WebEngine wants shared GL contexts set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
