#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

class QWebEngineView;

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Processes events until pred holds or timeoutMs has passed; pred's result.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 30000);

// Loads html into the view and waits for the load to finish.
bool loadHtml(QWebEngineView* view, const QString& html);

// Runs JavaScript in the view's page and returns its result.
QVariant runJs(QWebEngineView* view, const QString& script);

// A page of known colours on a 1007 x 635 canvas (margin 0, no scroll bars):
// background kPageBackground; a red block at (10,20)-(49,49); a blue block in
// the bottom-right corner (900,560)-(1006,634); a green click target at
// (500,300)-(579,339) that turns yellow on a left click. Every mouse event is
// recorded in window.events as "type button x y".
QString testPageHtml();

inline constexpr std::uint32_t kPageBackground = 0xff123456u;
inline constexpr std::uint32_t kRed = 0xffff0000u;
inline constexpr std::uint32_t kBlue = 0xff0000ffu;
inline constexpr std::uint32_t kGreen = 0xff00ff00u;
inline constexpr std::uint32_t kYellow = 0xffffff00u;

// A temporary run directory, made the program's run directory while it lives.
// Copies the shipped Plugin folder into dir (a mode's start checks its data).
bool copyShippedPlugin(const QString& dir);

class TempRunDir {
public:
    TempRunDir();
    ~TempRunDir();
    std::string path() const;
    std::string configPath() const { return path() + "/Config.ini"; }

private:
    QTemporaryDir dir_;
};
