/*
 * Starts the program: sets up the process, parses the options, prepares the run directory, then
 * hands control to Program. Bad options or an unusable run directory end it with exit code 2
 * before a Program exists.
 */
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "app/app_options.h"
#include "app/chinese_locale.h"
#include "app/main_window.h"
#include "app/memory_policy.h"
#include "app/program.h"
#include "app/program_icon.h"
#include "app/webengine_environment.h"

int main(int argc, char* argv[]) {
    returnFreedMemory();
    // Reads the raw arguments, since the full parse below runs only once the QApplication exists.
    prepareWebEngineEnvironment(
        WebEngineRequest{.verbose = hasEarlyOption(argc, argv, "--verbose"),
                         .sandboxOffAsked = hasEarlyOption(argc, argv, "--no-browser-sandbox")});
    ChineseLocale::prepare();
    QApplication app(argc, argv);
    // The desktop entry the package installs, so that a desktop shell puts
    // the running windows under its menu entry and icon.
    QGuiApplication::setDesktopFileName("org.webgameassistant.assistant");
    QApplication::setWindowIcon(programIcon());
    ChineseLocale::install(app);
    QString error;
    const auto options = parseAppOptions(QApplication::arguments(), error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 2;
    }
    error = Program::prepareRunDirectory(options->runDir);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        // The box blocks until someone answers it, so it is left out when answerMessageBoxes is
        // set; stderr has the message either way.
        if (!options->answerMessageBoxes) QMessageBox::critical(nullptr, MainWindow::kTitle, error);
        return 2;
    }
    // Declared after app, so it is destroyed first, while the QApplication still exists.
    Program program(*options);
    return program.exec();
}
