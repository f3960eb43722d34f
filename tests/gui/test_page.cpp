/*
 * Gives the GUI tests blocking forms of asynchronous work. waitUntil keeps the Qt event loop
 * turning until a condition holds, and loadHtml and runJs are built on it, each sharing its result
 * with the web engine's callback through a shared pointer. The remaining helpers supply a page
 * that logs its mouse events and a temporary folder registered as the process-wide run directory.
 */
#include "test_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "core/run_directory.h"

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds without
    // processing any events.
    while (!pred()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(10);
    }
    return true;
}

bool loadHtml(QWebEngineView* view, const QString& html) {
    // Connected before setHtml so the signal cannot be missed. A failed load leaves the flag
    // false, so the call returns false only after the default 30 s.
    auto finished = std::make_shared<bool>(false);
    auto connection = QObject::connect(view, &QWebEngineView::loadFinished,
                                       [finished](bool ok) { *finished = ok; });
    view->setHtml(html);
    const bool ok = waitUntil([&] { return *finished; });
    QObject::disconnect(connection);
    return ok;
}

QVariant runJs(QWebEngineView* view, const QString& script) {
    struct Result {
        bool done = false;
        QVariant value;
    };
    // Shared with the callback because a reply may arrive after the wait has timed out; the caller
    // then gets an invalid QVariant.
    auto result = std::make_shared<Result>();
    view->page()->runJavaScript(script, [result](const QVariant& v) {
        result->value = v;
        result->done = true;
    });
    waitUntil([&] { return result->done; });
    return result->value;
}

QString testPageHtml() {
    return QStringLiteral(R"(<!DOCTYPE html><html><head><style>
html,body{margin:0;padding:0;overflow:hidden;width:1007px;height:635px;background:#123456}
div{position:absolute}
</style></head><body>
<div id="red" style="left:10px;top:20px;width:40px;height:30px;background:#ff0000"></div>
<div id="blue" style="left:900px;top:560px;width:107px;height:75px;background:#0000ff"></div>
<div id="target" style="left:500px;top:300px;width:80px;height:40px;background:#00ff00"></div>
<script>
window.events = [];
for (const type of ['mousedown', 'mouseup', 'click', 'contextmenu']) {
  document.addEventListener(type, e => {
    events.push(type + ' ' + e.button + ' ' + e.clientX + ' ' + e.clientY + ' ' + e.target.id);
    if (type === 'contextmenu') e.preventDefault();
  });
}
document.getElementById('target').addEventListener('click', e => {
  e.target.style.background = '#ffff00';
});
</script></body></html>)");
}

TempRunDir::TempRunDir() { setRunDirectory(path()); }

// Runs before dir_ deletes the folder. It clears the setting instead of restoring an earlier one,
// so these objects must not be nested.
TempRunDir::~TempRunDir() { setRunDirectory(""); }

std::string TempRunDir::path() const { return dir_.path().toStdString(); }

// QFile::copy does not overwrite, so a second call for the same dir returns false at the first
// file already there.
bool copyShippedPlugin(const QString& dir) {
    const QString source = QStringLiteral(PLUGIN_DIR);
    if (!QDir().mkpath(dir + "/Plugin")) return false;
    for (const QString& name : QDir(source).entryList(QDir::Files))
        if (!QFile::copy(source + "/" + name, dir + "/Plugin/" + name)) return false;
    return true;
}
