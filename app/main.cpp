#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <cstdio>

#include "app/app_options.h"
#include "app/main_window.h"
#include "app/webengine_environment.h"
#include "core/run_directory.h"
#include "settings/settings_file.h"

int main(int argc, char* argv[]) {
    prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    QString error;
    const auto options = parseAppOptions(QApplication::arguments(), error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 2;
    }
    if (!options->runDir.isEmpty()) setRunDirectory(QDir(options->runDir).absolutePath().toStdString());
    SettingsFile settings(runDirectory() + "/Config.ini");
    app.setQuitOnLastWindowClosed(false);
    const bool taskbarEntry = settings.readSetting("配置", "任务栏显示图标", "假") == "真";
    MainWindow window(settings, taskbarEntry);
    QObject::connect(&window, &MainWindow::closed, [] { QCoreApplication::exit(1); });
    QObject::connect(&window, &MainWindow::exitRequested, [] { QCoreApplication::exit(0); });
    if (!options->url.isEmpty()) {
        window.addressBar()->setText(options->url);
        window.navigateToAddress();
    }
    window.show();
    return QApplication::exec();
}
