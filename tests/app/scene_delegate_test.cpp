#include "app/scene_delegate.h"

#include <QQuickItem>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/app_scene.h"
#include "app/window_size.h"
#include "platform/user_defaults.h"
#include "support/event_loop.h"
#include "support/geometry_printers.h"
#include "support/rerun_in_child.h"
#include "support/temp_home.h"
#include "support/virtual_display.h"

namespace {

using namespace std::chrono_literals;

// Which case a child process runs.
constexpr const char *kCaseVariable = "NOCTERRA_TEST_WINDOW_CASE";

struct WindowCase {
    const char *what;
    const char *scale;      // QT_SCALE_FACTOR
    const char *remembered; // the size left last time; none: a first start
    QSize opening;          // in logical pixels
};
// On the virtual display's 1280 × 1024 screen.
const WindowCase kWindowCases[] = {
    {"a first start: phone-shaped, 9:16 of 90 % of the height", "1", nullptr, {519, 922}},
    {"at scale 2 the screen is 640 x 512: a phone's width, on the screen whole", "2", nullptr,
     {360, 512}},
    {"the size left last time", "1", "900x600", {900, 600}},
};

// The window opens as WindowSize says on the real screen and scale, lays the stack out over all
// of it, and remembers the size the user left it at for the next start.
TEST(SceneDelegateTest, TheWindowOpensAtItsSizeForTheScreenAndScaleAndRemembersItsLastSize)
{
    if (!isRerunChild()) {
        if (!VirtualDisplay::installed())
            GTEST_SKIP() << "Xvfb is missing (scripts/install-deps installs xvfb)";
        VirtualDisplay display;
        ASSERT_TRUE(display.isRunning()) << display.failure();
        for (std::size_t i = 0; i < std::size(kWindowCases); ++i) {
            QProcessEnvironment environment = display.environment();
            environment.insert("QT_SCALE_FACTOR", kWindowCases[i].scale);
            environment.insert(kCaseVariable, QString::number(i));
            const ChildTestRun run = rerunThisTestInChild(environment, 60s);
            ASSERT_TRUE(run.finished) << kWindowCases[i].what << "\n" << run.output;
            EXPECT_EQ(run.exitCode, 0) << kWindowCases[i].what << "\n" << run.output;
        }
        return;
    }
    const WindowCase &c = kWindowCases[qEnvironmentVariableIntValue(kCaseVariable)];
    SCOPED_TRACE(c.what);
    TempHome home;
    if (c.remembered)
        UserDefaults::standard().setString(WindowSize::kKey, c.remembered);
    {
        AppScene app;
        ASSERT_TRUE(app.scene->connectScene());
        QQuickWindow &window = *app.scene->window();
        ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }));
        EXPECT_EQ(window.size(), c.opening);
        EXPECT_EQ(window.devicePixelRatio(), QString(c.scale).toDouble());
        const QQuickItem *stack = window.findChild<QQuickItem *>("stack");
        ASSERT_NE(stack, nullptr);
        EXPECT_TRUE(waitUntil([&] { return stack->size() == QSizeF(c.opening); }))
            << "the stack is " << stack->width() << " x " << stack->height();

        window.resize(QSize(700, 800));
        ASSERT_TRUE(waitUntil([&] { return window.size() == QSize(700, 800); }));
        // As the user closes it: the window is hidden before the app ends.
        window.close();
        ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    }
    EXPECT_EQ(UserDefaults::standard().stringForKey(WindowSize::kKey), "700x800");
}

} // namespace
