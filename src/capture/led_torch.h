#pragma once

#include <string>

// The torch of the kernel LED class: the first LED under the class folder whose name ends in
// ":torch", else the first ending in ":flash" (names in sorted order), switched through its
// "brightness" file, from 0 up to its "max_brightness". Without such an LED there is no torch.
//
// Every call reads or writes the files anew, so another program switching the LED is seen.
class LedTorch {
public:
    static constexpr const char *kDefaultRoot = "/sys/class/leds";

    // Looks for the LED under `root`.
    explicit LedTorch(std::string root = kDefaultRoot);

    bool exists() const { return !folder_.empty(); }
    // The LED's folder; empty without one.
    const std::string &folder() const { return folder_; }

    // True when the LED gives light (brightness above 0).
    bool isOn() const;

    // Whether the brightness file can be written; false with the reason when not.
    bool isWritable(std::string &error) const;

    // Lights the LED at `level` (0 to 1) of its maximum brightness, at least its lowest step.
    // False with the reason ("cannot switch torch <folder>: <why>") when it cannot.
    bool turnOn(float level, std::string &error);
    bool turnOff(std::string &error);

private:
    bool writeBrightness(int value, std::string &error);

    std::string folder_;
    int maxBrightness_ = 0;
};
