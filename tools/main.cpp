// nocterra-cli: Nocterra's engines without a window.
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "media/file_controller.h"
#include "platform/huge_page_allocator.h"
#include "mediaio/photo_library.h"

namespace {

struct Command {
    const char *name;
    const char *summary;
    std::function<int(const std::vector<std::string> &)> run;
};

const std::vector<Command> &commands()
{
    static const std::vector<Command> list = {
        {"cameras", "the cameras to film with, by the names --camera takes", runCameras},
        {"longexp", "long-exposure photo and exposure video of a file, camera or synthetic scene",
         runLongExposure},
        {"media", "list, keep and delete photographs and videos, with their photo library copies",
         runMedia},
        {"nightvision", "night-vision photo or movie of a file, camera or synthetic scene",
         runNightVision},
        {"stack", "low-light stack: frames of a file, camera or synthetic scene averaged, aligned",
         runStack},
    };
    return list;
}

void printUsage(std::FILE *to)
{
    std::fprintf(to, "usage: nocterra-cli <command> [options]   (nocterra-cli <command> --help)\n\n"
                     "commands:\n");
    for (const Command &command : commands())
        std::fprintf(to, "  %-12s %s\n", command.name, command.summary);
}

} // namespace

int main(int argc, char **argv)
{
    HugePageAllocator::install();
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        printUsage(stderr);
        return cli::kBadArguments;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return cli::kOk;
    }
    for (const Command &command : commands()) {
        if (name != command.name)
            continue;
        // Recordings that a crash or a kill cut off become kept items (or go, when they do not
        // play) before anything records.
        FileController::shared().recoverCutRecordings();
        const int code = command.run(std::vector<std::string>(argv + 2, argv + argc));
        // Library exports still running (a recovered recording's) end before the application:
        // their settings files need it.
        PhotoLibrary::shared().waitUntilIdle();
        return code;
    }
    printUsage(stderr);
    return cli::fail(cli::kBadArguments, "unknown command " + name);
}
