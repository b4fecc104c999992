// The photo editor's live response, on a 4000 × 3000 photograph in a 1080 × 1920 pixel view (a
// 360 × 640 point screen at three pixels per point: the chain renders 1080 × 810).
//
// sliderMove: from a slider's move to the new picture in the view, the other three adjustments
// already away from neutral (budget: 16 ms, live at 60 frames/s).
// cropDone: from the crop screen's result (the picture at the view's size) to the new chain's
// first picture in the view (budget: 100 ms).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QUrl>

#include <benchmark/benchmark.h>

#include "bench_application.h"
#include "editor/edit_view_controller.h"
#include "filters/render_view.h"
#include "media/file_controller.h"
#include "platform/device.h"
#include "sample_store.h"
#include "ui/navigation_controller.h"

namespace {

// The editor open on the large photograph, its first picture shown.
struct OpenEditor {
    OpenEditor()
    {
        benchApplication<QCoreApplication>();
        static const std::string photo =
            sample_store::photo({4000, 3000}, sample_store::scratch() + "/large.jpeg");
        navigation.setRoot(new Screen(QString()), QUrl());
        editor = new EditViewController({nullptr, &device});
        editor->setImageUrl(QUrl::fromLocalFile(QString::fromStdString(photo)));
        editor->setPixelRatio(3);
        editor->setViewSize(QSizeF(360, 640));
        navigation.push(editor);
        runUntil([&] { return editor->renderView2() && editor->renderView2()->framesReceived() > 0; });
    }

    void move(FilterType type, double value)
    {
        editor->filterAction(editor->buttons()[int(type)]);
        editor->filterSlider()->setValue(value);
        editor->filterSliderValueChanged(editor->filterSlider());
    }

    // Waits for the view's next picture after `before`.
    bool nextPicture(std::int64_t before)
    {
        return runUntil([&] { return editor->renderView2()->framesReceived() > before; });
    }

    Device device{/*readSensor=*/false};
    NavigationController navigation;
    EditViewController *editor = nullptr;
};

void sliderMove(benchmark::State &state)
{
    OpenEditor open;
    open.move(FilterType::Contrast, 1.3);
    open.move(FilterType::Saturation, 1.4);
    open.move(FilterType::Hue, 20);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    double value = 0;
    for (auto _ : state) {
        value = value > 0.3 ? -0.3 : value + 0.05;
        const std::int64_t before = open.editor->renderView2()->framesReceived();
        QElapsedTimer clock;
        clock.start();
        open.move(FilterType::Brightness, value);
        if (!open.nextPicture(before))
            state.SkipWithError("no picture");
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

void cropDone(benchmark::State &state)
{
    OpenEditor open;
    const Image shown(open.editor->renderView2()->lastFrame());
    const Image cropped(shown.pixels()(cv::Rect(100, 100, 800, 600)).clone());
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        open.editor->cropDidFinish(cropped);
        if (!open.nextPicture(0))
            state.SkipWithError("no picture");
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(sliderMove)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(cropDone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
