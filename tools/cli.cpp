/*
 * Implements the steps the commands share, from reading arguments to putting a finished file in
 * place. Checks report through a bool or an empty optional plus a message, and leave printing to
 * the caller; parseInputCommand() goes further and turns the outcome into output and an exit code.
 * For an output file the order is checkWritableTarget(), temporaryPathFor(), writing, then
 * commitTemporary(). Progress and errors go to stderr, which leaves stdout for results and help.
 */
#include "cli.h"

#include <QEventLoop>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "capture/camera_access.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// Steady clock, so a change of the system time cannot make the elapsed time jump or run backwards.
double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool contains(const std::vector<std::string> &list, const std::string &item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

std::optional<Arguments> Arguments::parse(const std::vector<std::string> &args,
                                          const std::vector<std::string> &valueOptions,
                                          const std::vector<std::string> &flags, std::string &error)
{
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A lone "-" counts as a positional word, not an option.
        if (arg.size() > 1 && arg[0] == '-') {
            if (contains(flags, arg)) {
                parsed.flags_.push_back(arg);
            } else if (contains(valueOptions, arg)) {
                if (i + 1 >= args.size()) {
                    error = "option " + arg + " needs a value";
                    return std::nullopt;
                }
                // The next word is taken whatever it looks like, so "-5" works as a value, and an
                // option name placed there is swallowed as one. When an option is repeated, the
                // last value wins.
                parsed.values_[arg] = args[++i];
            } else {
                error = "unknown option " + arg;
                return std::nullopt;
            }
        } else {
            parsed.positional_.push_back(arg);
        }
    }
    return parsed;
}

bool Arguments::has(const std::string &name) const
{
    return contains(flags_, name) || values_.count(name) > 0;
}

std::optional<std::string> Arguments::value(const std::string &name) const
{
    auto it = values_.find(name);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

bool Arguments::oneInput(std::string &error) const
{
    // Each option present counts as 1, so both none (0) and several (2 or 3) are refused. has()
    // looks at flags and value options alike, so it does not matter which kind a command declares.
    if (int(has("--input")) + int(has("--camera")) + int(has("--synthetic")) == 1)
        return true;
    error = "give exactly one of --input, --camera, --synthetic";
    return false;
}

std::optional<Arguments> parseInputCommand(const std::string &command,
                                           const std::vector<std::string> &args,
                                           const std::vector<std::string> &valueOptions,
                                           std::vector<std::string> flags, const char *usage,
                                           int &ended)
{
    flags.insert(flags.end(), {"--help", "-h"});
    std::string error;
    // The order of these branches sets what wins. An unknown option is an error even beside
    // --help, while --help comes before the checks for stray words and for exactly one input, so
    // it works without any input. `ended` is left untouched when the arguments are returned.
    std::optional<Arguments> parsed = Arguments::parse(args, valueOptions, flags, error);
    if (!parsed) {
        ended = fail(kBadArguments, command + ": " + error);
    } else if (parsed->has("--help") || parsed->has("-h")) {
        std::fputs(usage, stdout);
        ended = kOk;
    } else if (!parsed->positional().empty()) {
        ended = fail(kBadArguments, command + ": unexpected argument " + parsed->positional()[0]);
    } else if (!parsed->oneInput(error)) {
        ended = fail(kBadArguments, command + ": " + error);
    } else {
        return parsed;
    }
    return std::nullopt;
}

bool Arguments::number(const std::string &name, double min, double max, double &out,
                       std::string &error) const
{
    const std::optional<std::string> text = value(name);
    // An absent option is a success that leaves `out` alone, so the caller can put its default
    // there beforehand.
    if (!text)
        return true;
    try {
        std::size_t used = 0;
        const double parsed = std::stod(*text, &used);
        // stod() stops at the first character it cannot use: "12abc" gives 12 with used = 2 of 5,
        // and is refused here. It also accepts "nan" and "inf"; NaN would slip past both range
        // comparisons, as they are false for it. The throw joins stod()'s own exceptions in the
        // one handler that writes the message.
        if (used != text->size() || !std::isfinite(parsed) || parsed < min || parsed > max)
            throw std::out_of_range(name);
        out = parsed;
        return true;
    } catch (const std::exception &) {
        char range[96];
        std::snprintf(range, sizeof range, "%g to %g", min, max);
        error = name + " wants a number from " + range + ", not \"" + *text + "\"";
        return false;
    }
}

std::optional<DeviceOrientation> deviceOrientationNamed(const std::string &word)
{
    if (word == "portrait")
        return DeviceOrientation::portrait;
    if (word == "upside-down")
        return DeviceOrientation::portraitUpsideDown;
    if (word == "landscape-left")
        return DeviceOrientation::landscapeLeft;
    if (word == "landscape-right")
        return DeviceOrientation::landscapeRight;
    return std::nullopt;
}

// The callback may run inside request(). quit() would then come before exec() and have no effect
// on it, leaving the loop waiting for an answer already given, so `decided` is checked first. The
// callback refers to locals of this function, which waits here until it has run.
void decideCameraAccess()
{
    QEventLoop loop;
    bool decided = false;
    CameraAccess::shared().request([&](CameraAccess::State) {
        decided = true;
        loop.quit();
    });
    if (!decided) // never answered before request() returns
        loop.exec();
}

int fail(Exit code, const std::string &message)
{
    std::fprintf(stderr, "nocterra-cli: %s\n", message.c_str());
    return code;
}

// The clock starts at construction, so the rate shown is the average since then, not the current
// speed.
Progress::Progress(std::int64_t total, std::string label)
    : total_(total), label_(std::move(label)), startSeconds_(monotonicSeconds())
{
}

void Progress::update(std::int64_t done)
{
    draw(done, false);
}

void Progress::finish(std::int64_t done)
{
    draw(done, true);
    std::fputc('\n', stderr);
}

void Progress::draw(std::int64_t done, bool force)
{
    const double now = monotonicSeconds();
    // The negative start value of lastDrawSeconds_ lets the first update draw at once. finish()
    // forces its draw, so the final count appears even right after another update.
    if (!force && lastDrawSeconds_ >= 0 && now - lastDrawSeconds_ < 0.1)
        return;
    lastDrawSeconds_ = now;
    // The lower bound keeps the rate from dividing by zero when no time has passed.
    const double elapsed = std::max(now - startSeconds_, 1e-6);
    const double rate = done / elapsed;
    constexpr int kWidth = 30;
    if (total_ > 0) {
        // With 50 of 200 done the fraction is 0.25 and filled is int(7.5) = 7, giving 7 marks and
        // 23 dots. The clamp matters when done exceeds an estimated total: kWidth - filled would
        // turn negative, which is no valid string length.
        const double fraction = std::clamp(double(done) / double(total_), 0.0, 1.0);
        const int filled = int(fraction * kWidth);
        std::fprintf(stderr, "\r[%s%s] %lld/%lld %s, %.1f/s", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), (long long)done, (long long)total_,
                     label_.c_str(), rate);
    } else {
        std::fprintf(stderr, "\r%lld %s, %.1f/s", (long long)done, label_.c_str(), rate);
    }
    std::fflush(stderr);
}

std::string lowerExtension(const std::string &path)
{
    std::string extension = fs::path(path).extension().string();
    // tolower() is undefined for negative values, which bytes outside ASCII have where char is
    // signed; hence the cast.
    for (char &c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The checks go from the path's form to the folder and then the target, so the message names the
// first obstacle. "out/" has no file name and is refused; "clip.mp4" has no parent and is checked
// against the current folder. An existing regular file passes, as it may be replaced.
bool checkWritableTarget(const std::string &path, std::string &error)
{
    fs::path target(path);
    if (target.filename().empty()) {
        error = "cannot write " + path + ": not a file name";
        return false;
    }
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "cannot write " + path + ": folder " + folder.string() + " does not exist";
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        error = "cannot write " + path + ": folder " + folder.string() + " is not writable";
        return false;
    }
    if (fs::is_directory(target, ec)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    return true;
}

bool checkReadableInput(const std::string &path, std::string &error)
{
    std::error_code ec;
    // status() follows symbolic links, so a link to a regular file passes and a dangling one
    // counts as no such file.
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        error = "cannot read " + path + ": no such file";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    return true;
}

bool checkVideoInputSize(const std::string &input, cv::Size size, std::string &error)
{
    // empty() is true when either side is zero or less, which stands for an unknown size. 1×1080
    // is refused, 2×2 passes.
    if (size.empty() || (size.width >= 2 && size.height >= 2))
        return true;
    error = "cannot read " + input + ": its picture, " + std::to_string(size.width) + "\u00d7" +
            std::to_string(size.height) + ", is too small for a video (at least 2\u00d72)";
    return false;
}

// "/v/clip.mp4" becomes "/v/.clip.mp4.part-", 16 hex digits and ".mp4". Repeating the extension
// lets a writer that picks its format by the name see the right one.
std::string temporaryPathFor(const std::string &finalPath)
{
    std::random_device random;
    char part[40];
    std::snprintf(part, sizeof part, ".part-%08x%08x", unsigned(random()), unsigned(random()));
    const fs::path target(finalPath);
    const fs::path name = "." + target.filename().string() + part + target.extension().string();
    return (target.parent_path() / name).string();
}

bool commitTemporary(const std::string &temporaryPath, const std::string &finalPath,
                     std::string &error)
{
    std::error_code ec;
    if (!files::moveReplacing(temporaryPath, finalPath, ec)) {
        // The message is built before the removal, because remove() reuses `ec` and would
        // overwrite the reason the move failed.
        error = "cannot write " + finalPath + ": " + ec.message();
        fs::remove(temporaryPath, ec);
        return false;
    }
    return true;
}

} // namespace cli
