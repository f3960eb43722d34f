/*
 * Sets up Chinese in two steps around the making of the application object. prepare changes the
 * default locale and the environment from which the browser engine takes its switches; install
 * then adds Qt's catalogues and sets the language the default browser profile asks for in its
 * requests.
 */
#include "app/chinese_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWebEngineProfile>
#include <cstdio>

const QString ChineseLocale::kBrowserLanguage = QStringLiteral("zh-CN");

namespace {
// Qt's translation catalogues the program's windows use: the widgets' and
// the browser's.
constexpr const char* kCatalogues[] = {"qtbase", "qtwebengine"};
}  // namespace

void ChineseLocale::prepare() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QString flags = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    // A language already chosen in the environment wins. Otherwise the switch is appended after a
    // space, so existing flags survive: --a becomes --a --lang=zh-CN.
    if (!flags.contains(QStringLiteral("--lang="))) {
        flags += (flags.isEmpty() ? "" : " ") + QStringLiteral("--lang=") + kBrowserLanguage;
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.toLocal8Bit());
    }
}

bool ChineseLocale::install(QCoreApplication& app) {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool all = true;
    for (const char* catalogue : kCatalogues) {
        // Owned by the application, which keeps it for its whole life.
        auto* translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Chinese, QLocale::China),
                             QString::fromLatin1(catalogue), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(translator);
        } else {
            // A missing catalogue is reported but does not end the loop, so the other one can
            // still load.
            std::fprintf(stderr, "Qt's Chinese translations (%s) are not installed in %s\n",
                         catalogue, dir.toLocal8Bit().constData());
            delete translator;
            all = false;
        }
    }
    QWebEngineProfile::defaultProfile()->setHttpAcceptLanguage(kBrowserLanguage +
                                                               QStringLiteral(",zh;q=0.9"));
    return all;
}
