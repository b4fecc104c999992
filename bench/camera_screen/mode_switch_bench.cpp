// The longest time the main thread is blocked while the camera screen hands the camera from one
// engine to the other: the screen on the synthetic night scene (both engines, 3840 × 2160 for
// the night-vision camera as the pipeline picks it), on the real event loop and the real
// scheduler, swiping longExp → square → photo → square → longExp with `spacing` milliseconds
// between the swipes (a swipe within a second of a camera's start finds its first frame still
// being prepared). The application times every event the main thread handles, the swipes
// included: "stall_ms" is the longest of them over every round (budget: 50 ms). On a busy
// machine an event may also have waited for a core; run it on a quiet one.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_application.h"
#include "camera_screen/camera_view_controller.h"
#include "synthetic_camera_parts.h"
#include "ui/navigation_controller.h"

namespace {

// An application that times the events its main thread handles (the outermost ones: an event
// handled inside another is part of it).
class TimedApplication final : public QCoreApplication {
public:
    TimedApplication(int &argc, char **argv) : QCoreApplication(argc, argv) { clock_.start(); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth_++ > 0) {
            const bool handled = QCoreApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        // Read first: the event may delete its receiver (a deferred delete) and is deleted after.
        const char *receiverClass = receiver->metaObject()->className();
        const int type = int(event->type());
        const qint64 start = clock_.nsecsElapsed();
        const bool handled = QCoreApplication::notify(receiver, event);
        const double ms = double(clock_.nsecsElapsed() - start) / 1e6;
        --depth_;
        if (ms > longest_) {
            longest_ = ms;
            what_ = std::string(receiverClass) + " event " + std::to_string(type);
        }
        return handled;
    }

    // The longest event since the last call, in milliseconds, and what received it.
    double takeLongest(std::string &what)
    {
        what = what_;
        return std::exchange(longest_, 0.0);
    }

private:
    QElapsedTimer clock_;
    int depth_ = 0;
    double longest_ = 0.0;
    std::string what_;
};

// The application every round runs in, made once, with a home of its own for what the screen
// keeps.
TimedApplication &application() { return benchApplication<TimedApplication>(); }

// Runs the main thread's event loop for `ms` milliseconds.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void modeSwitch(benchmark::State &state)
{
    TimedApplication &app = application();
    const int spacing = int(state.range(0));
    double worst = 0.0;
    std::string worstWhat;
    for (auto _ : state) {
        SyntheticCameraParts camera;
        {
            NavigationController navigation;
            auto *screen = new CameraViewController(camera.collaborators());
            screen->setViewSize(QSizeF(400, 800));
            navigation.setRoot(screen, QUrl()); // opens in longExp, its engine starting
            runFor(1500);
            std::string what;
            app.takeLongest(what); // the start is measured elsewhere
            for (int direction :
                 {CameraViewController::kSwipeRight,   // square: the night-vision camera
                  CameraViewController::kSwipeRight,   // photo
                  CameraViewController::kSwipeLeft,    // square
                  CameraViewController::kSwipeLeft}) { // longExp: the engine again
                QTimer::singleShot(0, screen,
                                   [screen, direction] { screen->didSwipeWithGesture(direction); });
                runFor(spacing);
            }
            runFor(500);
            const double longest = app.takeLongest(what);
            if (longest > worst) {
                worst = longest;
                worstWhat = what;
            }
        } // the screen goes before the pipeline it borrows
        std::string ignored;
        app.takeLongest(ignored);
    }
    state.counters["stall_ms"] = worst;
    state.SetLabel("longest: " + worstWhat);
}

} // namespace

BENCHMARK(modeSwitch)
    ->ArgName("spacing_ms")
    ->Arg(400)
    ->Arg(1000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
