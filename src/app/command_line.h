#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/orientation.h"

class CameraSource;

// What the user asked for on the command line:
//   nocterra [--camera NAME | --input FILE | --synthetic]
//            [--orientation portrait|landscape-left|landscape-right] [--fullscreen] [--tour DIR]
//            [--camera-screen portrait|dual]
struct CommandLine {
    enum class Source {
        automatic, // the camera last used, else the first camera; none: the screen says so
        camera,    // the camera `camera`: a PipeWire node's name or a V4L2 device path
        input,     // the video file `input`, played like a camera, looping
        synthetic, // the synthetic night scene
    };

    Source source = Source::automatic;
    QString camera; // with Source::camera
    QString input;  // with Source::input
    // How the "device" is held to begin with (desktops have no sensor); none: the sensor's say.
    std::optional<DeviceOrientation> orientation;
    // Full screen even where the window would open phone-shaped.
    bool fullScreen = false;
    // Which face shows the camera screen: by the window's shape (the dual face, with its
    // landscape set, in windows wider than tall), or always one.
    enum class CameraScreenFace { byShape, portrait, dual };
    CameraScreenFace cameraScreen = CameraScreenFace::byShape;
    // The folder the unattended tour writes to; empty: no tour.
    QString tourDirectory;
    // --help was given: print usage() and leave.
    bool help = false;
    // A developer's aid, left out of the help: --screenshot FILE writes a picture of the window
    // to FILE `screenshotDelay` after start-up, then the app ends.
    QString screenshot;
    std::chrono::milliseconds screenshotDelay{3000};

    // Parses the arguments after the program name (Qt's own options already taken out). None,
    // with a one-line reason in `error`, for an unknown option, a missing or bad value, a
    // positional argument, or two camera choices.
    static std::optional<CommandLine> parse(const QStringList &arguments, QString *error);
    // The help text, several lines.
    static QString usage();
    // `arguments` without the options Qt's application object takes for itself ("-platform
    // offscreen", "-reverse" …), so that the command line can be read before that object is
    // made: --help and mistakes are answered where no display is open.
    static QStringList withoutToolkitOptions(const QStringList &arguments);

    // Whether the engines film the machine's cameras (automatic, or one named), as opposed to
    // a file or the synthetic scene.
    bool filmsCameras() const { return source == Source::automatic || source == Source::camera; }
    // For a file or the synthetic scene: makes the camera sources of both engines, a new one
    // for every engine that starts. Empty where the machine's cameras are filmed.
    std::function<std::unique_ptr<CameraSource>()> cameraSourceMaker() const;
};
