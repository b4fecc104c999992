// Scrolling the gallery in the app's real window: the window as main() opens it (the camera
// screen at the root, on the synthetic night scene), the gallery pushed over it on a store of
// 1,000 items (1080 × 1920 photographs, every eighth a 1080p video), then flung down and up its
// grid for three seconds while its tiles load. "fps" is the frames the window drew per second,
// "longest_frame_ms" the longest time between two of them (a dropped frame at 60 Hz: over 17 ms).
// It needs a display; bench/run-all starts a virtual one where there is none.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench_application.h"
#include "app/app_delegate.h"
#include "app/dialog_presenter.h"
#include "app/scene_delegate.h"
#include "gallery/gallery_view_controller.h"
#include "media/file_controller.h"
#include "sample_store.h"
#include "synthetic_camera_parts.h"
#include "ui/navigation_controller.h"

namespace {

QGuiApplication &application() { return benchApplication<QGuiApplication>(); }

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

void galleryScroll(benchmark::State &state)
{
    application();
    const std::string photo =
        sample_store::photo({1080, 1920}, sample_store::scratch() + "/photo.jpeg");
    sample_store::fill(int(state.range(0)), photo, sample_store::video(), 8);
    double fps = 1e9, longest = 0; // the worst run's
    for (auto _ : state) {
        AppDelegate delegate;
        ApplicationDelegate::install(&delegate);
        FileController files;
        DialogPresenter dialogs;
        SyntheticCameraParts camera;
        {
            SceneDelegate scene(camera.collaborators(&files), false, dialogs);
            if (!scene.connectScene()) {
                state.SkipWithError("the window could not be made");
                break;
            }
            QQuickWindow &window = *scene.window();
            window.resize(405, 720);
            window.show();
            NavigationController &navigation = *scene.navigator();
            runUntil([&] { return window.isExposed(); });
            navigation.push(navigation.instantiate(GalleryViewController::kIdentifier));
            QQuickItem *grid = nullptr;
            runUntil([&] {
                grid = findItem(window.contentItem(), QStringLiteral("galleryGrid"));
                return grid && !navigation.isTransitioning();
            });
            if (!grid) {
                state.SkipWithError("no gallery grid");
                break;
            }
            qint64 frames = 0, lastFrame = -1, longestGap = 0;
            QElapsedTimer clock;
            const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
                const qint64 now = clock.nsecsElapsed();
                if (lastFrame >= 0)
                    longestGap = std::max(longestGap, now - lastFrame);
                lastFrame = now;
                ++frames;
            });
            clock.start();
            // Flings down, and up again at the end, as a thumb would.
            double velocity = -3000;
            QTimer flinger;
            flinger.setInterval(400);
            QObject::connect(&flinger, &QTimer::timeout, [&] {
                if (grid->property("atYEnd").toBool())
                    velocity = 3000;
                else if (grid->property("atYBeginning").toBool())
                    velocity = -3000;
                QMetaObject::invokeMethod(grid, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, velocity));
            });
            flinger.start();
            runUntil([&] { return clock.elapsed() >= 3000; }, 10'000);
            flinger.stop();
            QObject::disconnect(connection);
            fps = std::min(fps, frames * 1e9 / double(clock.nsecsElapsed()));
            longest = std::max(longest, longestGap / 1e6);
            state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        }
        ApplicationDelegate::install(nullptr);
    }
    state.counters["fps"] = fps;
    state.counters["longest_frame_ms"] = longest;
}

} // namespace

BENCHMARK(galleryScroll)
    ->ArgName("items")
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
