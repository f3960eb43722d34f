/*
 * Turns the argument list into an AppOptions value or, when that fails, into a message for the
 * user. The parser splits the arguments; the checks after it narrow the values to what the rest of
 * the program may rely on, and the first check that fails ends the work with error set and nothing
 * returned. The scan of the raw argv at the end is independent of all this: it needs no Qt object,
 * so it can run before the application exists.
 */
#include "app/app_options.h"

#include <QCommandLineParser>
#include <cmath>
#include <cstring>

std::optional<AppOptions> parseAppOptions(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription("网游辅助");
    parser.addHelpOption();
    const QCommandLineOption url("url", "Put URL into the address bar and open it at start.",
                                 "URL");
    const QCommandLineOption start(
        "start", "Start a mode (idle or digger) once the page has loaded.", "MODE");
    const QCommandLineOption timeScale("time-scale",
                                       "Factor for every automation wait (default 1).", "F");
    const QCommandLineOption runDir(
        "run-dir", "Keep the files (Config.ini, Plugin/, logs/) in DIR instead of the usual place.",
        "DIR");
    const QCommandLineOption trace("trace", "Print one line per event on standard output.");
    const QCommandLineOption answer("answer-message-boxes",
                                    "Print message boxes and close them at once.");
    const QCommandLineOption shotDir("screenshot-dir", "Save captures of the window in DIR.",
                                     "DIR");
    const QCommandLineOption shotInterval("screenshot-interval",
                                          "Milliseconds between two captures.", "MS");
    const QCommandLineOption quitAfter("quit-after", "Exit as through 退出 after MS milliseconds.",
                                       "MS");
    const QCommandLineOption commands(
        "commands-on-stdin", "Read the commands start idle, start digger, stop and go from stdin.");
    const QCommandLineOption verbose(
        "verbose", "Print the browser engine's start-up report on standard error.");
    const QCommandLineOption noSandbox(
        "no-browser-sandbox",
        "Run the browser without its sandbox (only where it cannot start with it).");
    parser.addOptions({url, start, timeScale, runDir, trace, answer, shotDir, shotInterval,
                       quitAfter, commands, verbose, noSandbox});

    // parse() only reports a failure, where process() would print the message and end the program
    // itself. Unknown options and missing values are caught here.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    // Help leaves by the same way as bad input: nothing is returned and error holds the help text.
    if (parser.isSet("help")) {
        error = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = "unexpected argument: " + parser.positionalArguments().first();
        return std::nullopt;
    }

    AppOptions options;
    options.url = parser.value(url);
    if (parser.isSet(start)) {
        const QString mode = parser.value(start);
        if (mode == "idle") {
            options.start = AppOptions::StartMode::Idle;
        } else if (mode == "digger") {
            options.start = AppOptions::StartMode::Digger;
        } else {
            error = "--start takes idle or digger, not " + mode;
            return std::nullopt;
        }
    }
    if (parser.isSet(timeScale)) {
        bool ok = false;
        const double f = parser.value(timeScale).toDouble(&ok);
        if (!ok || !std::isfinite(f) || f <= 0) {
            error = "--time-scale takes a number above 0";
            return std::nullopt;
        }
        options.timeScale = f;
    }
    options.runDir = parser.value(runDir);
    // An empty runDir stands for the usual place, so an option given with an empty value is
    // refused instead of silently meaning the default.
    if (parser.isSet(runDir) && options.runDir.isEmpty()) {
        error = "--run-dir takes a directory";
        return std::nullopt;
    }
    options.trace = parser.isSet(trace);
    options.answerMessageBoxes = parser.isSet(answer);
    options.commandsOnStdin = parser.isSet(commands);
    options.verbose = parser.isSet(verbose);
    options.noBrowserSandbox = parser.isSet(noSandbox);

    // Writes out only on success, so a refused value leaves the default in place. Zero passes
    // here; an option that cannot use it needs its own check.
    auto milliseconds = [&](const QCommandLineOption& option, int& out) {
        bool ok = false;
        const int ms = parser.value(option).toInt(&ok);
        if (!ok || ms < 0) {
            error = "--" + option.names().first() + " takes a number of milliseconds";
            return false;
        }
        out = ms;
        return true;
    };
    // Without the option quitAfterMs keeps its -1, which tells "not given" apart from a given 0.
    if (parser.isSet(quitAfter) && !milliseconds(quitAfter, options.quitAfterMs))
        return std::nullopt;
    options.screenshotDir = parser.value(shotDir);
    if (parser.isSet(shotInterval) && !milliseconds(shotInterval, options.screenshotIntervalMs))
        return std::nullopt;
    // The two isSet results differ exactly when one option came without the other. The default
    // interval of 0 is refused only if it was really given.
    if (parser.isSet(shotDir) != parser.isSet(shotInterval) ||
        (parser.isSet(shotInterval) && options.screenshotIntervalMs == 0)) {
        error = "--screenshot-dir and --screenshot-interval go together, with an interval above 0";
        return std::nullopt;
    }
    return options;
}

// The match is exact, so "--name=value" does not count. A bare "--" ends the options, as it does
// for the parser; what follows it is positional.
bool hasEarlyOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}
