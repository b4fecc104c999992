#include "commands.h"

#include "cli.h"

int runLongExposure(const std::vector<std::string> &)
{
    return cli::fail(cli::kFailed, "longexp: not built yet");
}
