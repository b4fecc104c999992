/*
 * Checks how a torch is picked among LED folders and switched through its brightness file. The
 * folders are made in a temporary directory, so no LED hardware is needed.
 */
#include "capture/led_torch.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace fs = std::filesystem;

namespace {

// Makes an LED folder as the kernel lists it.
void makeLed(const fs::path &root, const std::string &name, int maxBrightness, int brightness = 0)
{
    fs::create_directories(root / name);
    // A negative maximum leaves the file out, which makes an unusable LED.
    if (maxBrightness >= 0)
        std::ofstream(root / name / "max_brightness") << maxBrightness << "\n";
    std::ofstream(root / name / "brightness") << brightness << "\n";
}

int brightness(const fs::path &led)
{
    std::ifstream in(led / "brightness");
    // Stays -1 if the file cannot be opened, so a missing file is not taken for an LED that is
    // off.
    int value = -1;
    in >> value;
    return value;
}

} // namespace

TEST(LedTorchTest, PicksATorchBeforeAFlashAndSkipsBrokenOnes)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    makeLed(root, "input3::capslock", 1);
    makeLed(root, "a:flash", 10);
    makeLed(root, "b:torch", -1); // no max_brightness: not usable
    makeLed(root, "c:torch", 4);
    // "a:flash" comes first by name, so this shows that the kind of LED decides, not the order.
    EXPECT_EQ(LedTorch(root.string()).folder(), (root / "c:torch").string());
    fs::remove_all(root / "c:torch");
    EXPECT_EQ(LedTorch(root.string()).folder(), (root / "a:flash").string());
    EXPECT_FALSE(LedTorch((root / "missing").string()).exists());
}

TEST(LedTorchTest, SwitchesByBrightness)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    makeLed(root, "white:torch", 200);
    LedTorch torch(root.string());
    std::string error;
    ASSERT_TRUE(torch.turnOn(1.0f, error)) << error;
    EXPECT_EQ(brightness(root / "white:torch"), 200);
    EXPECT_TRUE(torch.isOn());
    // 0.001 * 200 = 0.2 would come to 0 as a whole number, so the level is raised to 1.
    ASSERT_TRUE(torch.turnOn(0.001f, error));
    EXPECT_EQ(brightness(root / "white:torch"), 1) << "the lowest step, not off";
    ASSERT_TRUE(torch.turnOff(error));
    EXPECT_FALSE(torch.isOn());
}
