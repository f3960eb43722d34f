// pageshot: saves what the program's browser would show of a page as 24-bit
// BMP files.
//
//   pageshot [options] URL OUT.bmp
//   pageshot [options] --batch LIST URL OUTDIR
//     --script JS      run JS once the page is ready, before the shot
//     --result FILE    write the script's result (as text) to FILE
//     --batch LIST     several shots of one page load: LIST has one line per
//                      shot, "NAME<TAB>SCRIPT"; each gives OUTDIR/NAME.bmp
//                      and the script's result in OUTDIR/NAME.txt
//     --ready EXPR     JavaScript expression that is true once the page is
//                      ready (default: the document has loaded)
//     --client         save the main window's client area instead: the page
//                      placed at (4, 50) of a 1015 x 685 image, so that image
//                      coordinates are client coordinates
//     --settle MS      wait after a script before capturing (default 400)
//     --error-page     a page that fails to load is shot as the browser's error
//                      page instead of failing
//
// Exit status: 0 saved, 1 the page or a capture failed, 2 bad arguments.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>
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
    std::fprintf(
        stderr,
        "usage: pageshot [--script JS] [--result FILE] [--ready EXPR] [--client] [--settle MS] "
        "URL OUT.bmp\n"
        "       pageshot --batch LIST [--ready EXPR] [--client] [--settle MS] URL OUTDIR\n");
    return 2;
}

// The page as the main window's client area shows it.
QImage asClientArea(const QImage& page) {
    QImage whole(kClientWidth, kClientHeight, QImage::Format_RGB32);
    whole.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&whole);
    painter.drawImage(kPageLeft, kPageTop, page);
    painter.end();
    return whole;
}

bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

struct Output {
    QString image;
    QString result;  // empty: not kept
};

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
    parser.setApplicationDescription(QStringLiteral("Saves a web page as 24-bit BMP files."));
    QCommandLineOption scriptOption(QStringLiteral("script"), QStringLiteral("script to run"),
                                    QStringLiteral("JS"));
    QCommandLineOption resultOption(QStringLiteral("result"),
                                    QStringLiteral("file for the script's result"),
                                    QStringLiteral("FILE"));
    QCommandLineOption batchOption(QStringLiteral("batch"), QStringLiteral("list of shots"),
                                   QStringLiteral("LIST"));
    QCommandLineOption readyOption(QStringLiteral("ready"), QStringLiteral("readiness expression"),
                                   QStringLiteral("EXPR"));
    QCommandLineOption clientOption(QStringLiteral("client"),
                                    QStringLiteral("save client coordinates"));
    QCommandLineOption settleOption(QStringLiteral("settle"), QStringLiteral("wait before capture"),
                                    QStringLiteral("MS"));
    parser.addOptions(
        {scriptOption, resultOption, batchOption, readyOption, clientOption, settleOption});
    QCommandLineOption errorPageOption(
        QStringLiteral("error-page"),
        QStringLiteral("shoot the browser's error page of a failed load"));
    parser.addOption(errorPageOption);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("page to load"));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QStringLiteral("BMP file (or folder with --batch)"));
    if (!parser.parse(app.arguments())) return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) return usageError(QStringLiteral("expected URL and OUT"));

    PageShooter::Job job;
    job.url = positional[0];
    if (parser.isSet(readyOption)) job.readyExpression = parser.value(readyOption);
    job.errorPage = parser.isSet(errorPageOption);
    if (parser.isSet(settleOption)) {
        bool ok = false;
        job.settleMs = parser.value(settleOption).toInt(&ok);
        if (!ok || job.settleMs < 0)
            return usageError(QStringLiteral("--settle needs a number of ms"));
    }
    std::vector<Output> outputs;
    if (parser.isSet(batchOption)) {
        if (parser.isSet(scriptOption) || parser.isSet(resultOption))
            return usageError(QStringLiteral("--batch takes its scripts from the list"));
        QFile list(parser.value(batchOption));
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
            return usageError(QStringLiteral("cannot read ") + list.fileName());
        const QDir dir(positional[1]);
        if (!dir.exists()) return usageError(QStringLiteral("no such folder: ") + positional[1]);
        job.scripts.clear();
        QTextStream in(&list);
        int lineNumber = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            const QString name = tab < 0 ? line : line.left(tab);
            if (name.isEmpty() || name.contains(QLatin1Char('/')) ||
                name.startsWith(QLatin1Char('.')))
                return usageError(QStringLiteral("bad shot name on line %1").arg(lineNumber));
            job.scripts.push_back(tab < 0 ? QString() : line.mid(tab + 1));
            outputs.push_back({dir.filePath(name + QStringLiteral(".bmp")),
                               dir.filePath(name + QStringLiteral(".txt"))});
        }
        if (job.scripts.empty()) return usageError(QStringLiteral("the list names no shot"));
    } else {
        job.scripts = {parser.value(scriptOption)};
        outputs.push_back({positional[1], parser.value(resultOption)});
    }
    const bool client = parser.isSet(clientOption);

    PageShooter shooter(job);
    int status = 1;
    bool writeFailed = false;
    QObject::connect(
        &shooter, &PageShooter::shotTaken, &app,
        [&](int index, const QImage& page, const QString& result) {
            const Output& out = outputs[static_cast<std::size_t>(index)];
            const QImage image = client ? asClientArea(page) : page;
            if (!image.convertToFormat(QImage::Format_RGB888).save(out.image, "BMP")) {
                std::fprintf(stderr, "pageshot: cannot write %s\n", qPrintable(out.image));
                writeFailed = true;
            }
            if (!out.result.isEmpty() && !writeText(out.result, result)) {
                std::fprintf(stderr, "pageshot: cannot write %s\n", qPrintable(out.result));
                writeFailed = true;
            }
        });
    QObject::connect(&shooter, &PageShooter::done, &app, [&](bool ok) {
        if (!ok) std::fprintf(stderr, "pageshot: %s\n", qPrintable(shooter.error()));
        status = ok && !writeFailed ? 0 : 1;
        app.exit(status);
    });
    shooter.start();
    app.exec();
    return status;
}
