// nocterra: the night camera's window.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "app/app_delegate.h"
#include "app/command_line.h"
#include "app/dialog_presenter.h"
#include "app/scene_delegate.h"
#include "app/start_up.h"
#include "app/tour.h"
#include "app/translations.h"
#include "media/file_controller.h"
#include "mediaio/photo_library.h"
#include "mediaio/video_file_writer.h"
#include "platform/huge_page_allocator.h"
#include "platform/stop_signals.h"

namespace {

constexpr int kBadArguments = 2;

int fail(int code, const QString &message)
{
    std::fprintf(stderr, "nocterra: %s\n", qPrintable(message));
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer processClock; // the tour measures the start-up from here
    processClock.start();
    HugePageAllocator::install();
    // Read before the application object opens the display: --help and mistakes need none.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    const std::optional<CommandLine> options =
        CommandLine::parse(CommandLine::withoutToolkitOptions(arguments), &error);
    if (!options)
        return fail(kBadArguments, error);
    if (options->help) {
        std::fputs(qPrintable(CommandLine::usage()), stdout);
        return 0;
    }
    if (options->source == CommandLine::Source::input && !QFileInfo(options->input).isFile())
        return fail(kBadArguments, "cannot open input " + options->input + ": no such file");
    if (options->source == CommandLine::Source::camera && options->camera.startsWith(u"/dev/") &&
        !QFileInfo::exists(options->camera))
        return fail(kBadArguments, "cannot open camera " + options->camera + ": no such device");

    // Where a Wayland compositor runs, the app is its client; X only where Wayland fails. Qt 6.4
    // would take X wherever an X server is reachable too (XWayland), and ignores Wayland on GNOME.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("nocterra"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Nocterra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nocterra.Nocterra"));
    // Before any window or dialog text is made.
    Translations::install();

    AppDelegate delegate;
    ApplicationDelegate::install(&delegate);
    DialogPresenter dialogs;
    AlertPresenter::install(&dialogs);
    dialogs.installHooks(PhotoLibrary::shared());

    const bool fullScreen =
        options->fullScreen || SceneDelegate::prefersFullScreen(QGuiApplication::primaryScreen());
    SceneDelegate scene(startServices(*options), fullScreen, dialogs);
    if (!scene.connectScene())
        return 1;
    using Face = CommandLine::CameraScreenFace;
    if (options->cameraScreen != Face::byShape)
        scene.cameraScreen()->setFace(options->cameraScreen == Face::dual
                                          ? CameraViewController::DualFace
                                          : CameraViewController::PortraitFace);
    if (!options->screenshot.isEmpty()) {
        // A picture of the window once the camera has had time to start, then the end.
        QTimer::singleShot(options->screenshotDelay, &scene, [&scene, path = options->screenshot] {
            const bool saved = scene.saveScreenshot(path);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    std::unique_ptr<Tour> tour;
    if (!options->tourDirectory.isEmpty()) {
        // The app walks its main path by itself, then ends: what it kept on stdout, a failed
        // step on stderr.
        tour = std::make_unique<Tour>(*scene.cameraScreen(), *scene.window(),
                                      options->tourDirectory);
        tour->answerDialogs(dialogs);
        QObject::connect(tour.get(), &Tour::finished, &scene, [&tour](bool ok) {
            for (const QString &path : tour->kept())
                std::printf("kept %s\n", qPrintable(path));
            for (const QString &line : tour->measurements())
                std::printf("measured %s\n", qPrintable(line));
            if (!ok)
                std::fprintf(stderr, "nocterra: the tour stopped: %s\n", qPrintable(tour->error()));
            QCoreApplication::exit(ok ? 0 : 1);
        });
        tour->start(processClock);
    }
    // SIGTERM (a shutdown) or SIGINT ends the app as closing its window does.
    const StopSignals stopSignals([](int) { QCoreApplication::quit(); });
    const int code = QGuiApplication::exec();
    // Recordings still running are finished whole, as a stop would, and kept at once: they are
    // left marked, and recovery keeps what is marked.
    VideoFileWriter::finishAllLeavingMarked();
    FileController::shared().recoverCutRecordings();
    // Library exports still running end before the application: their settings files need it.
    // The dialogs are closed by now, so no export waits for an answer.
    PhotoLibrary::shared().waitUntilIdle();
    return stopSignals.received() ? stopSignals.exitCode() : code;
}
