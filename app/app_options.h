#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Command-line options. Without any, the program behaves as a user starting
// it from the desktop expects.
struct AppOptions {
    enum class StartMode { None, Idle, Digger };

    QString url;                        // put into the address bar and navigated at start
    StartMode start = StartMode::None;  // started once the first page has loaded
    double timeScale = 1.0;             // factor for every automation wait
    QString runDir;                     // instead of the executable's folder
    bool trace = false;                 // one line per event on stdout
    bool answerMessageBoxes = false;
    QString screenshotDir;  // periodic PNG captures of the client area
    int screenshotIntervalMs = 0;
    int quitAfterMs = -1;           // run "退出" after that time
    bool commandsOnStdin = false;   // "start idle|digger" and "stop" lines on stdin
    bool verbose = false;           // the browser engine's start-up report on stderr
    bool noBrowserSandbox = false;  // the browser runs without its sandbox
};

// Parses the arguments (argv[0] first). On bad input returns nothing and sets
// error to a message for the user.
std::optional<AppOptions> parseAppOptions(const QStringList& arguments, QString& error);

// Whether argv holds the option (exactly "--name"): for the few options the
// browser must know before the QApplication exists.
bool hasEarlyOption(int argc, char** argv, const char* option);
