#include <gtest/gtest.h>

#include <QApplication>

// The settings window tests need widgets only: one QApplication, without the
// browser environment the other GUI tests start. Listing the tests needs no
// display.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
