// Test entry point of the interface layer: its items need a QGuiApplication (and a platform
// plugin; ctest sets QT_QPA_PLATFORM=offscreen). Window tests run again in a child process on a
// private X display of their own (support/virtual_display.h).
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
