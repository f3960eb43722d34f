#include <gtest/gtest.h>

#include <QApplication>

#include "app/chinese_locale.h"
#include "app/webengine_environment.h"

// Every GUI test binary runs its tests inside one QApplication with the
// browser environment and the language of the program. Listing the tests needs no display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    prepareWebEngineEnvironment();
    ChineseLocale::prepare();
    QApplication app(argc, argv);
    ChineseLocale::install(app);
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
