// pageshot: saves what the program's browser would show of a page as a
// 24-bit BMP file.
//
//   pageshot [options] URL OUT.bmp
//     --script JS      run JS once the page is ready (its string result can
//                      be saved with --result)
//     --result FILE    write the script's result to FILE
//     --ready EXPR     JavaScript expression that is true once the page is
//                      ready (default: the document has loaded)
//     --client         save the main window's client area instead: the page
//                      placed at (4, 50) of a 1015 x 685 image, so that image
//                      coordinates are client coordinates
//     --settle MS      wait after the script before capturing (default 400)
//
// Exit status: 0 saved, 1 the page or the capture failed, 2 bad arguments.

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "tools/pageshot/page_shooter.h"

namespace {

constexpr int kClientWidth = 1015;
constexpr int kClientHeight = 685;
constexpr int kPageLeft = 4;
constexpr int kPageTop = 50;

void setDefaultEnv(const char* name, const char* value) {
    if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
}

int usageError(const QString& message) {
    std::fprintf(stderr, "pageshot: %s\n", qPrintable(message));
    std::fprintf(stderr, "usage: pageshot [--script JS] [--result FILE] [--ready EXPR] [--client] "
                         "[--settle MS] URL OUT.bmp\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The same browser settings as the program: no sandbox (root under
    // Xvfb), no GPU, no network beyond the page, one device pixel per pixel.
    setDefaultEnv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    setDefaultEnv("QTWEBENGINE_CHROMIUM_FLAGS",
                  "--disable-gpu --disable-background-networking --force-device-scale-factor=1");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a web page as a 24-bit BMP."));
    QCommandLineOption scriptOption(QStringLiteral("script"), QStringLiteral("script to run"),
                                    QStringLiteral("JS"));
    QCommandLineOption resultOption(QStringLiteral("result"), QStringLiteral("file for the script's result"),
                                    QStringLiteral("FILE"));
    QCommandLineOption readyOption(QStringLiteral("ready"), QStringLiteral("readiness expression"),
                                   QStringLiteral("EXPR"));
    QCommandLineOption clientOption(QStringLiteral("client"), QStringLiteral("save client coordinates"));
    QCommandLineOption settleOption(QStringLiteral("settle"), QStringLiteral("wait before capture"),
                                    QStringLiteral("MS"));
    parser.addOptions({scriptOption, resultOption, readyOption, clientOption, settleOption});
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("page to load"));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("BMP file to write"));
    if (!parser.parse(app.arguments())) return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) return usageError(QStringLiteral("expected URL and OUT.bmp"));

    PageShooter::Job job;
    job.url = positional[0];
    job.script = parser.value(scriptOption);
    if (parser.isSet(readyOption)) job.readyExpression = parser.value(readyOption);
    if (parser.isSet(settleOption)) {
        bool ok = false;
        job.settleMs = parser.value(settleOption).toInt(&ok);
        if (!ok || job.settleMs < 0) return usageError(QStringLiteral("--settle needs a number of ms"));
    }
    const QString out = positional[1];
    const QString resultFile = parser.value(resultOption);
    const bool client = parser.isSet(clientOption);

    PageShooter shooter(job);
    int status = 1;
    QObject::connect(&shooter, &PageShooter::done, &app, [&](bool ok) {
        if (!ok) {
            std::fprintf(stderr, "pageshot: %s\n", qPrintable(shooter.error()));
            app.exit(1);
            return;
        }
        QImage image = shooter.image();
        if (client) {
            QImage whole(kClientWidth, kClientHeight, QImage::Format_RGB32);
            whole.fill(QColor(0xf0, 0xf0, 0xf0));
            QPainter painter(&whole);
            painter.drawImage(kPageLeft, kPageTop, image);
            painter.end();
            image = whole;
        }
        if (!image.convertToFormat(QImage::Format_RGB888).save(out, "BMP")) {
            std::fprintf(stderr, "pageshot: cannot write %s\n", qPrintable(out));
            app.exit(1);
            return;
        }
        if (!resultFile.isEmpty()) {
            QFile f(resultFile);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                f.write(shooter.scriptResult().toUtf8()) < 0) {
                std::fprintf(stderr, "pageshot: cannot write %s\n", qPrintable(resultFile));
                app.exit(1);
                return;
            }
        }
        status = 0;
        app.exit(0);
    });
    shooter.start();
    app.exec();
    return status;
}
