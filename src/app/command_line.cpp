/*
 * Turns the argument list into a CommandLine in one pass, and the chosen source into a factory for
 * camera sources. withoutToolkitOptions() has to run before parse(), which rejects as unknown any
 * Qt option left in the list. parse() opens no file or camera: it checks the form of the
 * arguments, and names and paths are stored as typed. cameraSourceMaker() later reads the stored
 * source and input path.
 */
#include "app/command_line.h"

#include "capture/camera_sources.h"

namespace {

// Matches the exact lower-case spelling; any other name gives nullopt, which parse() reports as an
// error.
std::optional<DeviceOrientation> orientationNamed(const QString &name)
{
    if (name == u"portrait")
        return DeviceOrientation::portrait;
    if (name == u"landscape-left")
        return DeviceOrientation::landscapeLeft;
    if (name == u"landscape-right")
        return DeviceOrientation::landscapeRight;
    return std::nullopt;
}

} // namespace

std::optional<CommandLine> CommandLine::parse(const QStringList &arguments, QString *error)
{
    CommandLine line;
    QString failure;
    bool sourceGiven = false;
    // Keeps the first reason only, so a follow-on failure in the same step cannot hide the cause.
    // It does not leave the loop itself: the loop condition sees the failure before the next
    // argument.
    auto fail = [&](const QString &reason) {
        if (failure.isEmpty())
            failure = reason;
    };
    // Counts the options given, not the distinct sources, so --camera A --camera B is refused as
    // well.
    auto chooseSource = [&](const QString &option, Source source) {
        if (sourceGiven)
            fail(QStringLiteral("%1: only one of --camera, --input and --synthetic may be given")
                     .arg(option));
        sourceGiven = true;
        line.source = source;
    };

    // value() may advance i past the argument it takes, so one turn can use up two arguments.
    for (qsizetype i = 0; i < arguments.size() && failure.isEmpty(); ++i) {
        QString option = arguments[i];
        std::optional<QString> inlineValue;
        // Splits at the first equals sign: --input=a=b.mp4 becomes the option --input and the
        // value a=b.mp4. Options with a single dash are never split.
        if (const qsizetype eq = option.indexOf(u'='); option.startsWith(u"--") && eq > 0) {
            inlineValue = option.mid(eq + 1);
            option.truncate(eq);
        }
        // The option's value: after "=", else the next argument.
        auto value = [&]() -> QString {
            if (inlineValue) {
                if (inlineValue->isEmpty())
                    fail(QStringLiteral("%1 needs a value").arg(option));
                return *inlineValue;
            }
            // A following word with two dashes counts as the next option, so --camera --fullscreen
            // reports a missing value instead of a camera called --fullscreen. A value that does
            // start with two dashes can be given after an equals sign; one with a single dash
            // passes either way.
            if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(u"--")) {
                fail(QStringLiteral("%1 needs a value").arg(option));
                return {};
            }
            return arguments[++i];
        };
        // Refuses forms such as --fullscreen=1 for the switches; a separate word after a switch is
        // left for the next turn, which judges it as an argument of its own.
        auto noValue = [&] {
            if (inlineValue)
                fail(QStringLiteral("%1 takes no value").arg(option));
        };

        if (option == u"--camera") {
            // Choosing the source before reading the value makes a second source option report the
            // conflict even when its value is missing too.
            chooseSource(option, Source::camera);
            line.camera = value();
        } else if (option == u"--input") {
            chooseSource(option, Source::input);
            line.input = value();
        } else if (option == u"--synthetic") {
            noValue();
            chooseSource(option, Source::synthetic);
        } else if (option == u"--orientation") {
            const QString name = value();
            // value() returned an empty string with its own reason set, so there is no name to
            // look up.
            if (!failure.isEmpty())
                break;
            line.orientation = orientationNamed(name);
            if (!line.orientation)
                fail(QStringLiteral("--orientation: unknown orientation '%1' (portrait, "
                                    "landscape-left or landscape-right)")
                         .arg(name));
        } else if (option == u"--camera-screen") {
            const QString name = value();
            if (!failure.isEmpty())
                break;
            if (name == u"portrait")
                line.cameraScreen = CameraScreenFace::portrait;
            else if (name == u"dual")
                line.cameraScreen = CameraScreenFace::dual;
            else
                fail(QStringLiteral("--camera-screen: unknown face '%1' (portrait or dual)")
                         .arg(name));
        } else if (option == u"--fullscreen") {
            noValue();
            line.fullScreen = true;
        } else if (option == u"--tour") {
            // A repeated option overwrites the earlier value, so the last --tour wins.
            line.tourDirectory = value();
        } else if (option == u"--screenshot") {
            line.screenshot = value();
        } else if (option == u"--help" || option == u"-h") {
            // Parsing goes on after --help, so a mistake later in the list still makes parse()
            // fail.
            noValue();
            line.help = true;
        } else if (option.startsWith(u'-')) {
            fail(QStringLiteral("unknown option '%1' (see --help)").arg(option));
        } else {
            fail(QStringLiteral("unexpected argument '%1' (see --help)").arg(option));
        }
    }

    // A failure discards the half-filled line as a whole; callers that need no reason may pass
    // null for error.
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    return line;
}

// Copies what it does not recognise, in order: -platform offscreen --tour out becomes --tour out.
// Words without a dash are kept, unless they follow an option that takes a value.
QStringList CommandLine::withoutToolkitOptions(const QStringList &arguments)
{
    // QGuiApplication's own options, with one or two dashes.
    static const QStringList withValue{
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowtitle", "qwindowicon", "display", "geometry", "title", "name", "style",
        "stylesheet", "session", "qmljsdebugger"};
    static const QStringList alone{"reverse", "widgetcount", "nograb", "dograb", "sync"};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (!name.startsWith(u'-') || name.startsWith(u"---")) {
            kept << arguments[i];
            continue;
        }
        name.remove(0, name.startsWith(u"--") ? 2 : 1);
        const qsizetype eq = name.indexOf(u'=');
        // With no equals sign eq is -1, and left(-1) returns the whole name, so -platform and
        // -platform=offscreen both match here.
        if (withValue.contains(name.left(eq))) {
            // When the option is the last argument, this steps past the end and the loop simply
            // stops.
            if (eq < 0)
                ++i; // the value follows
            continue;
        }
        // Compares the whole name, so -sync=1 is not dropped here and reaches parse() as an
        // unknown option.
        if (alone.contains(name))
            continue;
        kept << arguments[i];
    }
    return kept;
}

// The text is written by hand and parse() does not read it, so an option added or renamed there
// has to be changed here too.
QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage: nocterra [--camera NAME | --input FILE | --synthetic]\n"
        "                [--orientation portrait|landscape-left|landscape-right]\n"
        "                [--fullscreen] [--tour DIR] [--camera-screen portrait|dual]\n"
        "\n"
        "A night camera: long exposures and night vision.\n"
        "\n"
        "  --camera NAME       film with this camera: a PipeWire camera's name or a V4L2\n"
        "                      device such as /dev/video0 (nocterra-cli cameras lists them)\n"
        "  --input FILE        film a video file, played in a loop like a camera\n"
        "  --synthetic         film the demo scene, a synthetic night street\n"
        "                      (default: the camera last used, else the first one)\n"
        "  --orientation WAY   hold the device this way to begin with (desktops have no sensor)\n"
        "  --fullscreen        fill the screen instead of a phone-shaped window\n"
        "  --camera-screen FACE  show the camera screen always in portrait, or always with its\n"
        "                      portrait and landscape sets (dual); else by the window's shape\n"
        "  --tour DIR          walk through every mode unattended, saving screenshots to DIR\n"
        "  --help              show this text\n"
        "\n"
        "Keys: Tab and Shift+Tab go between the controls, Space and Return press the one\n"
        "reached; else Space takes the picture or starts and stops recording, Left and Right\n"
        "change the mode, 1-9 pick the self-timer or exposure time (0 none), T switches the\n"
        "torch, [ and ] turn the device left and right. Escape or Alt+Left goes back, Delete\n"
        "deletes in the gallery, Ctrl+, opens the settings; the help screen lists them all.\n");
}

std::function<std::unique_ptr<CameraSource>()> CommandLine::cameraSourceMaker() const
{
    switch (source) {
    case Source::input:
        // The path is captured by value, so the returned function stays valid after this
        // CommandLine is gone.
        return [path = input.toStdString()] {
            return makeVideoFileSource(path, /*paced=*/true, /*loop=*/true);
        };
    case Source::synthetic:
        return [] { return makeSyntheticCameraSource(); };
    // Listed by name rather than under a default, so that a compiler can warn when a new Source is
    // not handled.
    case Source::automatic:
    case Source::camera:
        break;
    }
    // An empty function: test it before the call, since calling it throws std::bad_function_call.
    return {};
}
