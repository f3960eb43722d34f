#include <gtest/gtest.h>

#include <QApplication>

#include "app/webengine_environment.h"

// Every GUI test binary runs its tests inside one QApplication with the
// browser environment of the program. Listing the tests needs no display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
