/*
 * Picks one LED from a sysfs class folder and drives it through plain file reads and writes. The
 * constructor settles the folder and maximum brightness once, and the other methods build on them.
 * Both switching calls end in one shared write, which turns a refusal into an error text.
 */
#include "capture/led_torch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The integer in a sysfs attribute file; -1 when it cannot be read.
int readNumber(const std::string &path)
{
    std::ifstream in(path);
    int value = -1;
    if (!(in >> value))
        return -1;
    return value;
}

} // namespace

LedTorch::LedTorch(std::string root)
{
    std::error_code ec;
    std::vector<std::string> names;
    // With an error code passed, a root that cannot be opened gives an empty range, so no torch is
    // found and nothing is thrown.
    for (const fs::directory_entry &entry : fs::directory_iterator(root, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const char *suffix : {":torch", ":flash"}) {
        // The suffix loop is the outer one: of "a:flash" and "b:torch", the second is taken
        // although it sorts later.
        for (const std::string &name : names) {
            if (!endsWith(name, suffix))
                continue;
            const std::string folder = root + "/" + name;
            const int maxBrightness = readNumber(folder + "/max_brightness");
            // An LED whose maximum is 0 or unreadable (-1) is passed over and the search goes on.
            if (maxBrightness > 0) {
                folder_ = folder;
                maxBrightness_ = maxBrightness;
                return;
            }
        }
    }
}

bool LedTorch::isOn() const
{
    return exists() && readNumber(folder_ + "/brightness") > 0;
}

bool LedTorch::isWritable(std::string &error) const
{
    if (!exists()) {
        error = "no torch";
        return false;
    }
    const std::string file = folder_ + "/brightness";
    if (::access(file.c_str(), W_OK) != 0) {
        error = file + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool LedTorch::turnOn(float level, std::string &error)
{
    const float clamped = std::clamp(level, 0.0f, 1.0f);
    // With a maximum of 255, level 0.5 gives 127.5, rounded to 128; level 0 gives 0, raised to 1,
    // since 0 would switch the LED off.
    const int value = std::max(1, int(std::lround(clamped * float(maxBrightness_))));
    return writeBrightness(value, error);
}

bool LedTorch::turnOff(std::string &error)
{
    return writeBrightness(0, error);
}

bool LedTorch::writeBrightness(int value, std::string &error)
{
    if (!exists()) {
        error = "cannot switch torch: there is none";
        return false;
    }
    const std::string file = folder_ + "/brightness";
    std::FILE *out = std::fopen(file.c_str(), "w");
    if (!out) {
        error = "cannot switch torch " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fprintf(out, "%d\n", value) > 0;
    // Kept because fclose() may overwrite errno before the message is built.
    const int writeErrno = errno;
    const bool closed = std::fclose(out) == 0; // sysfs reports a refused value at close
    if (!written || !closed) {
        error =
            "cannot switch torch " + folder_ + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}
