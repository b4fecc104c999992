/*
 * Paints one JPEG and has ffmpeg encode one clip, then fills the media folder with hard links, so
 * a store of any size costs the disk space of its samples. fill() takes paths such as photo() and
 * video() return, and these must lie on the media folder's file system, as hard links cannot cross
 * to another.
 */
#include "sample_store.h"

#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "media/file_utility.h"
#include "platform/image.h"
#include "mediaio/image_file.h"

namespace fs = std::filesystem;

namespace sample_store {

std::string scratch()
{
    static QTemporaryDir dir;
    return dir.path().toStdString();
}

std::string photo(cv::Size size, const std::string &path)
{
    cv::Mat picture(size, CV_8UC3);
    cv::randn(picture, cv::Scalar(30, 30, 40), cv::Scalar(12, 12, 12));
    // Fixed multipliers scatter the lights alike on every run: at 1920 x 1080, light 1 lies at
    // (239, 1049) with radius 24.
    for (int i = 0; i < 60; ++i)
        cv::circle(picture, cv::Point((i * 7919) % size.width, (i * 104729) % size.height),
                   size.width / 80, cv::Scalar(80, 200, 255), cv::FILLED);
    const auto bytes = jpegData(Image(picture), 0.9);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes->data()), std::streamsize(bytes->size()));
    return path;
}

std::string video()
{
    const std::string path = scratch() + "/sample.m4v";
    if (!fs::exists(path)) {
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 2 -c:v libx264 "
            "-preset ultrafast -pix_fmt yuv420p '" + path + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "sample_store: ffmpeg could not make the sample video\n");
    }
    return path;
}

void fill(int count, const std::string &photo, const std::string &video, int videoEvery)
{
    const fs::path folder = *FileUtility::shared().mediaFolderURL();
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        // Testing videoEvery first keeps 0 out of the remainder; with 3, items 0, 3 and 6 are
        // videos.
        const bool isVideo = videoEvery > 0 && i % videoEvery == 0;
        const fs::path item =
            folder / (std::to_string(1'700'000'000 + i) + (isVideo ? ".0.m4v" : ".0.jpeg"));
        fs::create_hard_link(isVideo ? video : photo, item);
    }
}

double residentMegabytes()
{
    long pages = 0, resident = 0;
    // The second number counts resident pages: 25600 pages of 4096 bytes give 100.
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace sample_store
