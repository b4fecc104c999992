#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

#include "platform/orientation.h"

// Pieces shared by the nocterra-cli commands: exit codes, argument parsing, progress, and
// writing an output file so that a partial file never stands under the final name.
namespace cli {

// Exit codes; each failure class has its own.
enum Exit : int {
    kOk = 0,
    kFailed = 1, // the work itself failed (encoder, device lost, ...)
    kBadArguments = 2,
    kUnreadableInput = 3,
    kUnwritableOutput = 4,
};

// Parsed "--name value" options, "--flag" switches and positional words.
class Arguments {
public:
    // `flags` are the options that take no value. Fails on an unknown option or a missing value;
    // the message says which.
    static std::optional<Arguments> parse(const std::vector<std::string> &args,
                                          const std::vector<std::string> &valueOptions,
                                          const std::vector<std::string> &flags,
                                          std::string &error);

    bool has(const std::string &name) const;
    std::optional<std::string> value(const std::string &name) const;
    // A number option; false with a message when present but not a finite number in range.
    bool number(const std::string &name, double min, double max, double &out,
                std::string &error) const;
    const std::vector<std::string> &positional() const { return positional_; }
    // Whether exactly one of the input options --input, --camera and --synthetic is given, with
    // "give exactly one of --input, --camera, --synthetic" when not.
    bool oneInput(std::string &error) const;

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> flags_;
    std::vector<std::string> positional_;
};

// Reads the arguments of a command that takes one input (--input, --camera or --synthetic):
// `valueOptions` and `flags` as Arguments::parse() takes them, besides --help and -h, which
// print `usage`. The arguments when the command goes on; none, with the exit code in `ended`,
// when it ends here: after the help, or after "<command>: <what is wrong>" on stderr.
std::optional<Arguments> parseInputCommand(const std::string &command,
                                           const std::vector<std::string> &args,
                                           const std::vector<std::string> &valueOptions,
                                           std::vector<std::string> flags, const char *usage,
                                           int &ended);

// The device orientation an --orientation word names: portrait, upside-down, landscape-left or
// landscape-right; none for any other word.
std::optional<DeviceOrientation> deviceOrientationNamed(const std::string &word);

// Asks the desktop, once, whether this program may use cameras (its camera portal, where there
// is one; the user may be asked), and waits for the answer, running the event loop meanwhile.
// The cameras listed and filmed from then on are those the answer allows.
void decideCameraAccess();

// Prints "nocterra-cli: <message>" on stderr and returns `code`.
int fail(Exit code, const std::string &message);

// A one-line progress bar on stderr: done / total, frames per second. Redrawn at most ten
// times a second; finish() ends the line.
class Progress {
public:
    explicit Progress(std::int64_t total, std::string label = "frames");
    void update(std::int64_t done);
    void finish(std::int64_t done);

private:
    void draw(std::int64_t done, bool force);

    std::int64_t total_;
    std::string label_;
    double startSeconds_;
    double lastDrawSeconds_ = -1.0;
};

// The file name extension of `path`, with its dot, in lower case (".jpeg"); empty without one.
std::string lowerExtension(const std::string &path);

// Whether `path`'s folder exists and is writable, with a message when not.
bool checkWritableTarget(const std::string &path, std::string &error);

// Whether `path` names a regular file to read, with "cannot read <path>: no such file" or
// "...: not a regular file" (a folder, a FIFO, a device) when not.
bool checkReadableInput(const std::string &path, std::string &error);

// Whether a video can be made of an input whose pictures have `size` (at least 2 x 2; an
// unknown size passes), with "cannot read <input>: ..." when not. Checked before anything is
// written.
bool checkVideoInputSize(const std::string &input, cv::Size size, std::string &error);

// A temporary name beside `finalPath` (same folder, hidden, with a random part no one can
// guess) to create new and write into before commit(); nothing is made there yet.
std::string temporaryPathFor(const std::string &finalPath);

// Moves a finished temporary file to its final name, keeping the permissions of a file it
// replaces; false with a message on failure (the temporary file is then removed).
bool commitTemporary(const std::string &temporaryPath, const std::string &finalPath,
                     std::string &error);

} // namespace cli
