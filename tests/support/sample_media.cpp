/*
 * Makes pictures and video clips for tests, some of them altered on purpose so that a header or
 * the middle of the data is wrong. Pictures are encoded in memory with OpenCV, while clips come
 * from the ffmpeg program, run as a child process by one shared helper. Failure of that program
 * reaches the caller as false, or as an empty picture.
 */
#include "support/sample_media.h"

#include <QProcess>
#include <QStringList>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace sample {

namespace {

bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + arguments);
    // False here covers a program that could not start as well as one still running after 60 s;
    // QProcess kills the latter when it is destroyed.
    if (!process.waitForFinished(60000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

cv::Mat markedPicture(cv::Size size)
{
    // OpenCV orders channels blue, green, red, so the ground is dark blue and the top left quarter
    // red. The picture looks different after each quarter turn or mirroring.
    cv::Mat picture(size, CV_8UC3, cv::Scalar(80, 20, 10));
    picture(cv::Rect(0, 0, size.width / 2, size.height / 2)).setTo(cv::Scalar(0, 0, 230));
    return picture;
}

std::vector<std::uint8_t> jpeg(const cv::Mat &picture)
{
    std::vector<std::uint8_t> bytes;
    cv::imencode(".jpeg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, 95});
    return bytes;
}

std::vector<std::uint8_t> png(const cv::Mat &picture)
{
    std::vector<std::uint8_t> bytes;
    cv::imencode(".png", picture, bytes);
    return bytes;
}

std::vector<std::uint8_t> jpegClaimingSize(std::vector<std::uint8_t> jpeg, cv::Size size)
{
    // Starts after the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header. Two length bytes and one precision byte follow the marker, so height lies at
    // +5 and width at +7, high byte first: 40000 becomes 9C 40. The bound keeps the write at +8
    // inside the data.
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
            jpeg[at + 5] = std::uint8_t(size.height >> 8);
            jpeg[at + 6] = std::uint8_t(size.height);
            jpeg[at + 7] = std::uint8_t(size.width >> 8);
            jpeg[at + 8] = std::uint8_t(size.width);
            break;
        }
    }
    return jpeg;
}

// Needs at least the 33 bytes of signature and IHDR chunk, as nothing checks the length.
std::vector<std::uint8_t> pngClaimingSize(std::vector<std::uint8_t> png, cv::Size size)
{
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
    };
    put32(16, std::uint32_t(size.width));
    put32(20, std::uint32_t(size.height));
    // The checksum must match the new size, or a decoder may refuse the header as corrupt before
    // it considers the size.
    std::uint32_t crc = 0xFFFFFFFFu; // over "IHDR" and its 13 bytes
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return png;
}

bool writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A file that cannot be opened gives an empty result, the same as an empty file.
std::vector<std::uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Width and height must be even, since libx264 refuses odd sizes in yuv420p.
bool makeClip(const std::string &path, cv::Size size, double seconds)
{
    const std::string picture = path + ".marked.png";
    if (!cv::imwrite(picture, markedPicture(size)))
        return false;
    const bool ok =
        runFfmpeg({"-loop", "1", "-framerate", "30", "-i", QString::fromStdString(picture), "-t",
                   QString::number(seconds), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                   "yuv420p", "-f", "mp4", QString::fromStdString(path)});
    std::remove(picture.c_str());
    return ok;
}

bool makeKeptClip(const std::string &path, double seconds, bool withSound)
{
    const QString duration = QString::number(seconds);
    QStringList arguments{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=" + duration};
    if (withSound)
        arguments << "-f" << "lavfi" << "-i" << "sine=frequency=440:duration=" + duration
                  << "-c:a" << "aac";
    // A keyframe comes at least every 30 frames, one second here, and each starts a new fragment.
    // With the index spread over the fragments, a file cut short stays readable up to its last
    // whole one.
    arguments << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-g" << "30" << "-pix_fmt"
              << "yuv420p" << "-movflags" << "frag_keyframe+empty_moov+default_base_moof" << "-f"
              << "mp4" << QString::fromStdString(path);
    return runFfmpeg(arguments);
}

bool makeClipWithDamagedMiddle(const std::string &path)
{
    // Noise compresses badly, so picture data makes up the bulk of the file and its middle falls
    // there.
    if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30", "-frames:v", "90", "-vf",
                    "noise=alls=30:allf=t", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                    "yuv420p", QString::fromStdString(path)}))
        return false;
    // Opening for both reading and writing keeps the content; writing alone would empty the file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekp(size / 2);
    // Overwrites a thirtieth of the file from its midpoint, leaving the length as it was: 10000
    // bytes from offset 150000 in a file of 300000. The bytes (0, 138, 25, …) are the same on each
    // run.
    for (std::streamoff i = 0; i < size / 30; ++i)
        file.put(static_cast<char>((i * 7919) % 251));
    return bool(file);
}

// The encoded frames are copied untouched; the angle is passed only as stream metadata.
bool copyWithRotation(const std::string &clip, const std::string &path, int degrees)
{
    return runFfmpeg({"-i", QString::fromStdString(clip), "-c", "copy", "-metadata:s:v:0",
                      QStringLiteral("rotate=%1").arg(degrees), "-f", "mp4",
                      QString::fromStdString(path)});
}

bool remux(const std::string &clip, const std::string &path, const std::string &format)
{
    return runFfmpeg({"-i", QString::fromStdString(clip), "-c", "copy", "-f",
                      QString::fromStdString(format), QString::fromStdString(path)});
}

cv::Mat ffmpegFirstFrame(const std::string &path, const std::string &scratchFolder)
{
    // The name is fixed, so simultaneous calls need different folders. PNG is lossless and adds no
    // error to the decoded frame.
    const std::string out = scratchFolder + "/ffmpeg-first-frame.png";
    if (!runFfmpeg(
            {"-i", QString::fromStdString(path), "-frames:v", "1", QString::fromStdString(out)}))
        return {};
    cv::Mat frame = cv::imread(out, cv::IMREAD_COLOR);
    std::remove(out.c_str());
    return frame;
}

} // namespace sample
