#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a photograph's EXIF block says of the shot. Every fact is optional: one not set is not
// written. The JPEG writer (imagecodec::encodeJpeg, jpegData) writes them with exiv2, beside the
// Orientation 1 that every photograph the app makes carries (its pixels are stored upright).
struct PhotoFacts {
    // A moment as a wall clock showed it: seconds since 1970 (UTC) and the offset of the local
    // time from UTC then, in minutes (+60 in Central European winter).
    struct Moment {
        std::int64_t unixSeconds = 0;
        int utcOffsetMinutes = 0;
        bool operator==(const Moment &) const = default;
    };

    std::optional<Moment> taken;            // DateTimeOriginal and OffsetTimeOriginal
    std::optional<std::string> make;        // Make: who made the camera
    std::optional<std::string> model;       // Model: the camera's name
    std::optional<std::string> software;    // Software: what made the picture
    std::optional<double> exposureSeconds;  // ExposureTime: how long light was gathered
    std::optional<int> isoSpeed;            // ISOSpeedRatings: the sensitivity the camera used
    std::optional<std::string> description; // ImageDescription: what the picture is

    bool operator==(const PhotoFacts &) const = default;

    // `when` with the local time zone's offset at that moment.
    static Moment momentAt(std::chrono::system_clock::time_point when);
    // "Nocterra <version>".
    static std::string thisSoftware();
    // The facts every photograph this program takes starts from: taken now, by this software.
    static PhotoFacts takenNow();
    // The facts of a copy this program makes of a photograph with `original` facts (the
    // editor's): the shot's facts and its date stay, the software is this program.
    static PhotoFacts editedFrom(const PhotoFacts &original);

    // The EXIF block (the TIFF structure that follows "Exif\0\0" in a JPEG's APP1 segment) that
    // states these facts and Orientation 1, made by exiv2. Empty, with `error`, when it cannot
    // be made. Any thread.
    std::vector<std::uint8_t> exifBlock(std::string &error) const;
    // The facts an EXIF block states (ours or a camera's); what it lacks, or a block that cannot
    // be read, leaves them unset. Any thread.
    static PhotoFacts fromExifBlock(const std::uint8_t *block, std::size_t size);
};

// The facts in a JPEG's EXIF block; none set when it has none. Any thread.
PhotoFacts readPhotoFacts(const std::vector<std::uint8_t> &jpeg);
// The same of the JPEG file at `path`; none set when it cannot be read.
PhotoFacts readPhotoFactsOfFile(const std::string &path);
