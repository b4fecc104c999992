// The gallery and the preview on large media stores, without rendering: the controllers as the
// window drives them, on the real event loop and the real loader.
//
// firstScreenOfTiles: from the gallery's push to every tile of its first screen (a 360 × 640
// view at two device pixels per point: 8 rows of 4) showing its picture, on a store of N items
// (1080 × 1920 photographs, every eighth a 1080p video), the loader's cache cold (budget: 300 ms).
// galleryListing, previewFromCamera, previewFastPaging: see there.
// previewFirstPage: from the preview's push (opened as the camera's gallery button does: it reads
// the store itself) to its first page's picture, on 500 photographs of 12 megapixels, the page
// 1080 × 1920 pixels (budget: 300 ms); "rss_mb" is the process's resident memory once the page
// and its neighbour have loaded (budget: 300 MB).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench_application.h"
#include "gallery/gallery_view_controller.h"
#include "gallery/item_image_loader.h"
#include "gallery/preview_view_controller.h"
#include "media/file_controller.h"
#include "platform/device.h"
#include "sample_store.h"
#include "ui/navigation_controller.h"

namespace {

QCoreApplication &application() { return benchApplication<QCoreApplication>(); }

void firstScreenOfTiles(benchmark::State &state)
{
    application();
    const int count = int(state.range(0));
    const std::string photo = sample_store::photo({1080, 1920}, sample_store::scratch() + "/photo.jpeg");
    sample_store::fill(count, photo, sample_store::video(), int(state.range(1)));
    Device device(/*readSensor=*/false);
    for (auto _ : state) {
        ItemImageLoader loader(FileController::shared()); // a cold cache
        NavigationController navigation;
        navigation.setRoot(new Screen(QString()), QUrl());
        QElapsedTimer clock;
        clock.start();
        auto *gallery = new GalleryViewController({nullptr, &device, &loader});
        gallery->setViewSize(QSizeF(360, 640));
        gallery->setPixelRatio(2);
        navigation.push(gallery);
        runUntil([&] { return !gallery->isListing(); });
        std::vector<GalleryCell *> tiles;
        for (int row = 0; row < std::min(32, gallery->collectionView()->count()); ++row)
            tiles.push_back(gallery->cellForItem(row));
        const bool shown = runUntil([&] {
            return std::ranges::none_of(
                tiles, [](GalleryCell *cell) { return cell->loadingView()->isAnimating(); });
        });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!shown)
            state.SkipWithError("the tiles did not load");
        QThreadPool::globalInstance()->waitForDone();
    }
}

void previewFirstPage(benchmark::State &state)
{
    application();
    const std::string photo = sample_store::photo({4000, 3000}, sample_store::scratch() + "/large.jpeg");
    sample_store::fill(500, photo, std::string(), 0);
    Device device(/*readSensor=*/false);
    double resident = 0;
    for (auto _ : state) {
        ItemImageLoader loader(FileController::shared());
        NavigationController navigation;
        navigation.setRoot(new Screen(QString()), QUrl());
        QElapsedTimer clock;
        clock.start();
        auto *preview = new PreviewViewController({nullptr, &device, &loader});
        preview->scrollView()->setSizeInPixels(QSize(1080, 1920));
        preview->setViewSize(QSizeF(360, 640));
        navigation.push(preview);
        const bool shown = runUntil([&] { return preview->previewItems()[0]->hasImage(); });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!shown)
            state.SkipWithError("the first page did not load");
        runUntil([&] { return preview->previewItems()[1]->hasImage(); });
        resident = std::max(resident, sample_store::residentMegabytes());
        QThreadPool::globalInstance()->waitForDone();
    }
    state.counters["rss_mb"] = resident;
}

// From the gallery's push to its grid holding every item, on a store of N photographs (no
// picture is loaded: the view has no size). "gui_ms" is how long the push held the GUI thread:
// the listing (a directory read and a stat per item) belongs off it.
void galleryListing(benchmark::State &state)
{
    application();
    const int count = int(state.range(0));
    const std::string photo = sample_store::photo({64, 48}, sample_store::scratch() + "/tiny.jpeg");
    sample_store::fill(count, photo, std::string(), 0);
    Device device(/*readSensor=*/false);
    double longestPush = 0;
    for (auto _ : state) {
        ItemImageLoader loader(FileController::shared());
        NavigationController navigation;
        navigation.setRoot(new Screen(QString()), QUrl());
        auto *gallery = new GalleryViewController({nullptr, &device, &loader});
        QElapsedTimer clock;
        clock.start();
        navigation.push(gallery);
        longestPush = std::max(longestPush, clock.nsecsElapsed() / 1e6);
        const bool listed = runUntil([&] { return gallery->collectionView()->count() == count; });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!listed)
            state.SkipWithError("the items were not listed");
    }
    state.counters["gui_ms"] = longestPush;
}

// The preview opened as the camera's gallery button opens it, on a store of N photographs, with
// the newest item known to the button (known = 1) or not yet (0). "gui_ms" is how long the push
// held the GUI thread (the listing belongs off it); "arrival_ms" the longest the GUI thread was
// then held at once until the listing was shown (making a page per item). The time is from the
// push to the listing shown.
void previewFromCamera(benchmark::State &state)
{
    application();
    const int count = int(state.range(0));
    const bool known = state.range(1) == 1;
    const std::string photo = sample_store::photo({64, 48}, sample_store::scratch() + "/tiny.jpeg");
    sample_store::fill(count, photo, std::string(), 0);
    const std::string newest = FileController::shared().allMediaFiles().front();
    Device device(/*readSensor=*/false);
    double longestPush = 0;
    double longestArrival = 0;
    for (auto _ : state) {
        ItemImageLoader loader(FileController::shared());
        NavigationController navigation;
        navigation.registerScreen(
            GalleryViewController::kIdentifier,
            [&] { return new GalleryViewController({nullptr, &device, &loader}); }, QUrl());
        navigation.setRoot(new Screen(QString()), QUrl());
        auto *preview = new PreviewViewController({nullptr, &device, &loader});
        preview->scrollView()->setSizeInPixels(QSize(1080, 1920));
        preview->setViewSize(QSizeF(360, 640));
        QElapsedTimer clock;
        clock.start();
        preview->enterPreview(known ? std::optional(newest) : std::nullopt);
        navigation.push(preview);
        longestPush = std::max(longestPush, clock.nsecsElapsed() / 1e6);
        QElapsedTimer step;
        while (preview->isListing() && clock.elapsed() < 30'000) {
            step.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents); // what is pending, no wait
            longestArrival = std::max(longestArrival, step.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (int(preview->previewItems().size()) != count)
            state.SkipWithError("the items were not listed");
        QThreadPool::globalInstance()->waitForDone();
    }
    state.counters["gui_ms"] = longestPush;
    state.counters["arrival_ms"] = longestArrival;
}

// The preview of 500 photographs of 12 megapixels paged through as fast as a finger flicks: a
// page every 20 ms from the first to the 60th, then until the pictures have settled. "peak_mb"
// is the most resident memory seen meanwhile (budget: 300 MB on any number of cores): pages
// left behind withdraw their pictures, but a decode under way finishes and holds its memory.
void previewFastPaging(benchmark::State &state)
{
    application();
    const std::string photo =
        sample_store::photo({4000, 3000}, sample_store::scratch() + "/large.jpeg");
    sample_store::fill(500, photo, std::string(), 0);
    Device device(/*readSensor=*/false);
    double peak = 0;
    for (auto _ : state) {
        ItemImageLoader loader(FileController::shared());
        NavigationController navigation;
        navigation.setRoot(new Screen(QString()), QUrl());
        auto *preview = new PreviewViewController({nullptr, &device, &loader});
        preview->scrollView()->setSizeInPixels(QSize(1080, 1920));
        preview->setViewSize(QSizeF(360, 640));
        navigation.push(preview);
        QElapsedTimer clock;
        clock.start();
        for (int page = 1; page <= 60; ++page) {
            preview->scrollView()->scrollDidEnd(QPointF(360.0 * page, 0));
            QElapsedTimer step;
            step.start();
            runUntil([&] {
                peak = std::max(peak, sample_store::residentMegabytes());
                return step.elapsed() >= 20;
            });
        }
        const bool shown = runUntil([&] {
            peak = std::max(peak, sample_store::residentMegabytes());
            return preview->previewItems()[60]->hasImage() &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!shown)
            state.SkipWithError("the 61st page did not load");
        QThreadPool::globalInstance()->waitForDone();
    }
    state.counters["peak_mb"] = peak;
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
}

// One tile's picture made from its file, on one core: a 1080 × 1920 photograph (range 0) or a
// 1080p video's first frame (range 1), 174 pixels square.
void tilePicture(benchmark::State &state)
{
    application();
    const bool video = state.range(0) == 1;
    const GalleryItem item{video ? sample_store::video()
                                 : sample_store::photo({1080, 1920},
                                                       sample_store::scratch() + "/tile.jpeg"),
                           video ? GalleryItemType::video : GalleryItemType::image};
    for (auto _ : state) {
        std::optional<Image> picture =
            video ? FileController::shared().videoThumbnail(item.urlString)
                  : FileController::loadReducedImage(item.urlString, {174, 174});
        if (picture && video)
            picture = picture->reduced({174, 174});
        benchmark::DoNotOptimize(picture);
    }
}

} // namespace

BENCHMARK(tilePicture)->ArgName("video")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(firstScreenOfTiles)
    ->ArgNames({"items", "video_every"})
    ->Args({1000, 8})
    ->Args({10000, 8})
    ->Args({10000, 0})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(galleryListing)
    ->ArgName("items")
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(previewFromCamera)
    ->ArgNames({"items", "known"})
    ->Args({50000, 1})
    ->Args({50000, 0})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(previewFirstPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(previewFastPaging)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
