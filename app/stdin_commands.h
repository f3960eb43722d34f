#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <string>

// Commands read line by line from standard input, for scripts that drive a
// long run of the program (the long-run benchmark): "start idle",
// "start digger", "stop", "go" (the 转到 button: reload the address). Anything else is ignored with
// a note on stderr. Off unless the option --commands-on-stdin is given.
class StdinCommands : public QObject {
    Q_OBJECT
public:
    enum class Command { None, StartIdle, StartDigger, Stop, Go };

    explicit StdinCommands(QObject* parent = nullptr);

    // One line without its line break; None for an unknown command.
    static Command parse(const std::string& line);

signals:
    void startIdleRequested();
    void startDiggerRequested();
    void stopRequested();
    void goRequested();

private:
    void readAvailable();
    void dispatch(const std::string& line);

    std::unique_ptr<QSocketNotifier> notifier_;
    std::string pending_;
};
