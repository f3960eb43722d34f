#pragma once

#include <QString>

class QCoreApplication;

// One language for the whole program: Chinese (China). Qt's own texts (the
// buttons of message boxes, the menus of edit boxes) come from Qt's Chinese
// translations, and the embedded browser runs with the Chinese locale, so its
// error pages are Chinese and its requests ask for zh-CN.
class ChineseLocale {
public:
    // The language tag the browser sends and renders its own pages in.
    static const QString kBrowserLanguage;

    // Before the QApplication exists: the locale and the browser's language
    // switch (the browser reads its switches once, at its start).
    static void prepare();

    // After the QApplication exists: loads Qt's translations into it and
    // sets the browser's Accept-Language. False when Qt's translations are
    // not installed (Debian package qt6-translations-l10n); the program then
    // still runs, with Qt's English texts.
    static bool install(QCoreApplication& app);
};
