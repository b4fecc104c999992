// The media store's costs: listing a large folder, a video's first frame, tile-size decoding.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "media/file_controller.h"
#include "media/gallery_item.h"

namespace fs = std::filesystem;

namespace {

// A temporary home for the whole run: the app's folders and the user's folders point into it.
class BenchHome {
public:
    // Built on the first call and removed with its files at normal exit. Each benchmark calls this
    // before it touches FileController, so the environment is in place by then.
    static BenchHome &get()
    {
        static BenchHome home;
        return home;
    }
    std::string path(const std::string &name) const { return root_ + "/" + name; }
    // Lies under the NOCTERRA_HOME set in the constructor; the two must change together.
    std::string mediaFolder() const
    {
        return root_ + "/nocterra/Library/Application Support/popop";
    }

private:
    BenchHome() : root_(dir_.path().toStdString())
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, dir_.path().toLocal8Bit());
        qputenv("NOCTERRA_HOME", (dir_.path() + "/nocterra").toLocal8Bit());
        fs::create_directories(mediaFolder());
    }
    // Declared before root_, whose initialiser reads its path: members are built in declaration
    // order.
    QTemporaryDir dir_;
    std::string root_;
};

// A photograph-like 8-bit picture: smooth shapes with fine noise, which JPEG cannot squeeze
// away as it would a flat picture.
cv::Mat photographLike(cv::Size size)
{
    cv::Mat picture(size, CV_8UC3);
    cv::randu(picture, 0, 255);
    // A zero kernel size lets OpenCV derive it from the sigma of 6. The blur turns per-pixel noise
    // into soft blotches; the fine noise is added afterwards, or it would be smoothed away too.
    cv::GaussianBlur(picture, picture, cv::Size(0, 0), 6);
    cv::Mat noise(size, CV_8UC3);
    cv::randn(noise, 0, 12);
    cv::add(picture, noise, picture);
    return picture;
}

void listTenThousandItems(benchmark::State &state)
{
    const BenchHome &home = BenchHome::get();
    const std::string folder = home.mediaFolder();
    if (!fs::exists(folder + "/1702650000.0.jpeg")) {
        for (int i = 0; i < 10000; ++i) {
            // Stamps lie 37.123 s apart; i = 0, 5, 10 and so on become videos, giving 2000 m4v and
            // 8000 jpeg names.
            const std::string name =
                FileController::fileName(1702650000.0 + i * 37.123, i % 5 == 0 ? "m4v" : "jpeg");
            // A single byte each keeps ten thousand files cheap to make; the temporary stream
            // closes its file at the end of the statement.
            std::ofstream(folder + "/" + name).put('x');
        }
    }
    FileController &store = FileController::shared();
    std::size_t count = 0;
    for (auto _ : state) {
        const std::vector<GalleryItem> items = makeGalleryItems(store.allMediaFiles());
        count = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = double(count);
}
BENCHMARK(listTenThousandItems)->Unit(benchmark::kMillisecond);

void videoThumbnail1080p(benchmark::State &state)
{
    const std::string clip = BenchHome::get().path("clip1080.mp4");
    // The library may call this function several times while it settles the iteration count; the
    // clip, 60 frames long, is kept and reused.
    if (!fs::exists(clip)) {
        const int status = QProcess::execute(
            "ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=1920x1080:rate=30", "-t", "2", "-c:v", "libx264", "-preset",
                       "veryfast", "-pix_fmt", "yuv420p", QString::fromStdString(clip)});
        // execute() waits for ffmpeg and returns a negative value when it cannot start or crashes,
        // so this also covers a machine without ffmpeg.
        if (status != 0) {
            state.SkipWithError("ffmpeg cannot make the clip");
            return;
        }
    }
    FileController &store = FileController::shared();
    for (auto _ : state) {
        std::optional<Image> frame = store.videoThumbnail(clip);
        if (!frame) {
            state.SkipWithError("no thumbnail");
            return;
        }
        benchmark::DoNotOptimize(frame->pixels().data);
    }
}
BENCHMARK(videoThumbnail1080p)->Unit(benchmark::kMillisecond);

// A 12-megapixel JPEG (4000 × 3000) decoded whole for a page, and at reduced size for a tile.
const std::string &twelveMegapixelJpeg()
{
    // Runs once per process, on first use and before the timed loops, so both decoding benchmarks
    // read the same file and neither times its making.
    static const std::string path = [] {
        const std::string file = BenchHome::get().path("12mp.jpeg");
        cv::imwrite(file, photographLike({4000, 3000}), {cv::IMWRITE_JPEG_QUALITY, 95});
        return file;
    }();
    return path;
}

void decodeForPage(benchmark::State &state)
{
    const std::string &file = twelveMegapixelJpeg();
    for (auto _ : state) {
        std::optional<Image> image = FileController::loadStillImage(file);
        benchmark::DoNotOptimize(image->pixels().data);
    }
    state.counters["bytes"] = double(fs::file_size(file));
}
BENCHMARK(decodeForPage)->Unit(benchmark::kMillisecond);

void decodeForTile(benchmark::State &state)
{
    const std::string &file = twelveMegapixelJpeg();
    const int side = int(state.range(0));
    cv::Size decoded;
    for (auto _ : state) {
        std::optional<Image> image = FileController::loadReducedImage(file, {side, side});
        decoded = image->size();
        benchmark::DoNotOptimize(image->pixels().data);
    }
    // The request is square and the photograph 4:3, so the size that came back from the last pass
    // is reported beside the time.
    state.counters["width"] = decoded.width;
    state.counters["height"] = decoded.height;
}
BENCHMARK(decodeForTile)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

} // namespace
