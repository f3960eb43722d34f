/*
 * Turns text arriving on standard input into Qt signals on the event loop. The notifier wakes
 * readAvailable, which gathers bytes in pending_ and cuts off each complete line for dispatch.
 * There parse picks the command, and with it the signal to emit.
 */
#include "app/stdin_commands.h"

#include <unistd.h>

#include <cstdio>

StdinCommands::StdinCommands(QObject* parent) : QObject(parent) {
    notifier_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &StdinCommands::readAvailable);
}

StdinCommands::Command StdinCommands::parse(const std::string& line) {
    // Only the end is trimmed: "stop \r" gives Stop, while " stop" gives None.
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text == "start idle") return Command::StartIdle;
    if (text == "start digger") return Command::StartDigger;
    if (text == "stop") return Command::Stop;
    if (text == "go") return Command::Go;
    return Command::None;
}

void StdinCommands::readAvailable() {
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // A descriptor at end of input stays readable, so an enabled notifier would keep firing.
    if (n <= 0) {
        // End of input or an error: nothing more will come.
        notifier_->setEnabled(false);
        return;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    // One read may hold several lines or part of one: from "go\nsto", "go" is dispatched and "sto"
    // waits for more bytes.
    while ((end = pending_.find('\n')) != std::string::npos) {
        dispatch(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
    // A line without an end that grows without bound is not a command.
    if (pending_.size() > 4096) pending_.clear();
}

void StdinCommands::dispatch(const std::string& line) {
    switch (parse(line)) {
        case Command::StartIdle:
            emit startIdleRequested();
            break;
        case Command::StartDigger:
            emit startDiggerRequested();
            break;
        case Command::Stop:
            emit stopRequested();
            break;
        case Command::Go:
            emit goRequested();
            break;
        case Command::None:
            std::fprintf(stderr, "unknown command on stdin: %s\n", line.c_str());
            break;
    }
}
