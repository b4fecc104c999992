// Test entry point of the interface layer and of the gallery: their items and the clipboard need
// a QGuiApplication, which draws offscreen unless QT_QPA_PLATFORM names another platform, so
// that the tests run alike with and without a desktop. Window tests run again in a child process
// on a private X display of their own (support/virtual_display.h).
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
