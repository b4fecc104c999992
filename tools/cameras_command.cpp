// nocterra-cli cameras: the machine's cameras, one a line, by the name --camera takes.
#include <cstdio>
#include <string>
#include <vector>

#include "capture/camera_info.h"
#include "capture/camera_sources.h"
#include "cli.h"
#include "commands.h"

namespace {

constexpr const char *kUsage =
    "usage: nocterra-cli cameras\n"
    "\n"
    "Lists the cameras Nocterra can film with, one a line: the name that --camera takes (a\n"
    "PipeWire camera's name or a V4L2 device), then what the camera calls itself and, where it\n"
    "says so, which side of the device it looks out of. The first line is the camera used when\n"
    "none is named.\n";

// The suffix for the description column. It is empty when the camera does not say where it sits; a
// known position other than Front is shown as back.
const char *sideOf(const CameraInfo &camera)
{
    if (!camera.location)
        return "";
    return *camera.location == CameraSource::Position::Front ? " (front)" : " (back)";
}

} // namespace

int runCameras(const std::vector<std::string> &args)
{
    std::string error;
    const auto a = cli::Arguments::parse(args, {}, {"--help"}, error);
    if (!a)
        return cli::fail(cli::kBadArguments, "cameras: " + error);
    if (a->has("--help")) {
        std::fputs(kUsage, stdout);
        return cli::kOk;
    }
    if (!a->positional().empty())
        return cli::fail(cli::kBadArguments,
                         "cameras: unexpected argument '" + a->positional().front() + "'");
    // Access has to be settled before listing, because the answer decides which cameras the list
    // holds.
    cli::decideCameraAccess();
    const std::vector<CameraInfo> cameras = listCameras();
    // Finding no camera is not a failure: the notice goes to stderr, stdout stays empty and the
    // exit code is kOk.
    if (cameras.empty()) {
        std::fputs("no camera found\n", stderr);
        return cli::kOk;
    }
    // The tab ends the id, so a script can cut it off even when the description has spaces. The
    // side belongs to the second column.
    for (const CameraInfo &camera : cameras)
        std::printf("%s\t%s%s\n", camera.id.c_str(), camera.description.c_str(), sideOf(camera));
    return cli::kOk;
}
