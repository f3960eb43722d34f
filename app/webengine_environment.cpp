#include "app/webengine_environment.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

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

bool verboseMessages = false;
QtMessageHandler previousHandler = nullptr;

// The engine reports its parameters (some 25 lines) at every start, and its
// own note on a disabled sandbox, which our line with the reason replaces.
void filterEngineMessages(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (!verboseMessages && context.category != nullptr &&
        std::strcmp(context.category, "qt.webenginecontext") == 0)
        return;
    if (message == QLatin1String("Sandboxing disabled by user.")) return;
    if (previousHandler != nullptr) previousHandler(type, context, message);
}
}  // namespace

QString sandboxOffReason(bool sandboxOffAsked) {
    if (geteuid() == 0) return "程序以 root 身份运行，浏览器在 root 下不能带沙箱";
    if (sandboxOffAsked) return "按 --no-browser-sandbox 选项";
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return "环境变量 QTWEBENGINE_DISABLE_SANDBOX 已设置";
    return "";
}

QString prepareWebEngineEnvironment(const WebEngineRequest& request) {
    verboseMessages = request.verbose;
    previousHandler = qInstallMessageHandler(filterEngineMessages);

    const QString reason = sandboxOffReason(request.sandboxOffAsked);
    if (!reason.isEmpty()) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fprintf(stderr, "浏览器沙箱已关闭：%s\n", reason.toLocal8Bit().constData());
    }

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
    return reason;
}
