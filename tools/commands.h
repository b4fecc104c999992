#pragma once

#include <string>
#include <vector>

// The nocterra-cli commands; each takes the words after its name and returns an exit code
// from cli::Exit.
int runCameras(const std::vector<std::string> &args);
int runLongExposure(const std::vector<std::string> &args);
int runMedia(const std::vector<std::string> &args);
int runNightVision(const std::vector<std::string> &args);
int runStack(const std::vector<std::string> &args);
