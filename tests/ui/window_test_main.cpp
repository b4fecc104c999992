// Test entry point of the window tests: they drive real windows with real input on X, where QML's
// VideoOutput shows its frames in grabs. Each process starts a private X server of its own and
// draws there; ctest runs every test as a process of its own (gtest_discover_tests), so tests
// running side by side never share a display. Listing the tests needs no display.
#include <QGuiApplication>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "support/rerun_in_child.h"
#include "support/virtual_display.h"

namespace {

bool listsTests(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<VirtualDisplay> display;
    if (listsTests(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (!isRerunChild() && VirtualDisplay::installed()) {
        // A test run again in a child (one that needs a sound server of its own too) comes with
        // its display.
        display = std::make_unique<VirtualDisplay>();
        if (!display->isRunning()) {
            std::fprintf(stderr, "cannot start the virtual display: %s\n",
                         display->failure().c_str());
            return 1;
        }
        const QProcessEnvironment environment = display->environment();
        for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM"})
            qputenv(name, environment.value(QLatin1String(name)).toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XAUTHORITY");
        markAsDrawingProcess();
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
