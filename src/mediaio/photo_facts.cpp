/*
 * Turns PhotoFacts into an EXIF block and back, with exiv2 doing the encoding and decoding. On the
 * way out, exifBlock writes the facts that are set, using the helpers for dates, offsets and
 * exposure fractions. On the way in, readPhotoFactsOfFile loads the bytes, readPhotoFacts takes
 * the block out of the JPEG and fromExifBlock parses it. Exceptions from exiv2 end inside these
 * two conversions: writing reports an error text, reading gives facts with nothing set.
 */
#include "mediaio/photo_facts.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <exiv2/exiv2.hpp>

#include "mediaio/image_codec.h"
#include "platform/files.h"

namespace {

// exiv2 prints warnings about odd blocks on stderr; a block it cannot read is simply factless.
void muteExiv2()
{
    // The log level is global to the process while blocks may be made and read on several threads,
    // so it is set once, before the first use of exiv2 here.
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// EXIF's date form, "YYYY:MM:DD HH:MM:SS", of the moment's local time.
std::string exifDate(const PhotoFacts::Moment &moment)
{
    // The offset is added first and the sum is then split as if it were UTC, so the time zone of
    // this machine plays no part. Second 0 with offset 60 gives "1970:01:01 01:00:00".
    const std::time_t local = std::time_t(moment.unixSeconds + moment.utcOffsetMinutes * 60);
    std::tm parts{};
    gmtime_r(&local, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &parts);
    return text;
}

// EXIF's offset form, "+HH:MM" or "-HH:MM".
std::string exifOffset(int minutes)
{
    char text[16];
    // The sign is written apart from the digits because the hours alone can lose it: -30 / 60 is
    // 0, yet the result must be "-00:30".
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                  std::abs(minutes) % 60);
    return text;
}

// A moment from EXIF's date and offset forms; none when the date does not read.
std::optional<PhotoFacts::Moment> momentFrom(const std::string &date, const std::string &offset)
{
    std::tm parts{};
    if (std::sscanf(date.c_str(), "%d:%d:%d %d:%d:%d", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6)
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0, while EXIF writes both as on a calendar.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    int minutes = 0;
    char sign = '+';
    int hours = 0, rest = 0;
    // A missing or malformed offset leaves `minutes` at 0, so the wall clock time is then taken as
    // UTC.
    if (std::sscanf(offset.c_str(), "%c%d:%d", &sign, &hours, &rest) == 3 &&
        (sign == '+' || sign == '-'))
        minutes = (sign == '-' ? -1 : 1) * (hours * 60 + rest);
    // The reverse of exifDate: the fields are read as UTC and the offset is taken off again.
    // "1970:01:01 01:00:00" with "+01:00" gives 3600 - 60 * 60 = 0.
    const std::int64_t local = std::int64_t(timegm(&parts));
    return PhotoFacts::Moment{local - minutes * 60, minutes};
}

// A length of time as EXIF's rational: the simplest fraction with a denominator up to 10000 that
// states it to a millionth (1/12, 4/15 for 8 frames at 30 per second), else to a microsecond
// (under a second) or a millisecond.
Exiv2::URational exposureRational(double seconds)
{
    // The cap keeps the millisecond form below within 32 bits: 4000000 s is 4000000000 ms, under
    // the limit of 4294967295.
    seconds = std::min(seconds, 4000000.0);
    // Continued fraction convergents of `seconds`.
    std::uint64_t numerator = 1, denominator = 0, previousNumerator = 0, previousDenominator = 1;
    double rest = seconds;
    for (int step = 0; step < 32; ++step) {
        // Each round takes the whole part as the next term and goes on with the reciprocal of the
        // remainder. For 4/15 the terms 0, 3, 1, 3 give 0/1, 1/3, 1/4 and then 4/15, which is
        // returned.
        const double whole = std::floor(rest);
        const auto term = std::uint64_t(whole);
        const std::uint64_t nextNumerator = term * numerator + previousNumerator;
        const std::uint64_t nextDenominator = term * denominator + previousDenominator;
        if (nextDenominator > 10000)
            break;
        previousNumerator = numerator;
        previousDenominator = denominator;
        numerator = nextNumerator;
        denominator = nextDenominator;
        if (std::abs(double(numerator) / double(denominator) - seconds) <= seconds * 1e-6)
            return {std::uint32_t(numerator), std::uint32_t(denominator)};
        // Without a remainder there is no further term, and the reciprocal below would divide by
        // about zero.
        if (rest - whole < 1e-12)
            break;
        rest = 1.0 / (rest - whole);
    }
    // Reached when no small fraction fits: 0.00003 s would need a denominator near 33333, so it
    // becomes 30/1000000.
    if (seconds < 1.0)
        return {std::uint32_t(std::llround(seconds * 1e6)), 1000000u};
    return {std::uint32_t(std::llround(seconds * 1e3)), 1000u};
}

std::optional<std::string> text(const Exiv2::ExifData &exif, const char *key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end())
        return std::nullopt;
    // Text fields may be padded with NULs or spaces. The padding is cut off, and a field of
    // nothing else counts as not set.
    std::string value = found->toString();
    while (!value.empty() && (value.back() == '\0' || value.back() == ' '))
        value.pop_back();
    return value.empty() ? std::nullopt : std::optional(value);
}

} // namespace

PhotoFacts::Moment PhotoFacts::momentAt(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is the offset in force at `when`, daylight saving included, not the one in force
    // today.
    return {std::int64_t(seconds), int(local.tm_gmtoff / 60)};
}

std::string PhotoFacts::thisSoftware()
{
    return std::string("Nocterra ") + NOCTERRA_VERSION;
}

PhotoFacts PhotoFacts::takenNow()
{
    PhotoFacts facts;
    facts.taken = momentAt(std::chrono::system_clock::now());
    facts.software = thisSoftware();
    return facts;
}

PhotoFacts PhotoFacts::editedFrom(const PhotoFacts &original)
{
    PhotoFacts facts = original;
    // A dated original keeps its date; only an undated one gets the present moment.
    if (!facts.taken)
        facts.taken = momentAt(std::chrono::system_clock::now());
    facts.software = thisSoftware();
    return facts;
}

std::vector<std::uint8_t> PhotoFacts::exifBlock(std::string &error) const
{
    muteExiv2();
    try {
        Exiv2::ExifData exif;
        // The cast selects exiv2's unsigned short value, the type EXIF gives this tag.
        exif["Exif.Image.Orientation"] = std::uint16_t(1);
        if (software)
            exif["Exif.Image.Software"] = *software;
        if (make)
            exif["Exif.Image.Make"] = *make;
        if (model)
            exif["Exif.Image.Model"] = *model;
        if (description)
            exif["Exif.Image.ImageDescription"] = *description;
        if (taken) {
            exif["Exif.Photo.DateTimeOriginal"] = exifDate(*taken);
            exif["Exif.Photo.OffsetTimeOriginal"] = exifOffset(taken->utcOffsetMinutes);
        }
        // Zero, negative, infinite and NaN exposures are left out, since exposureRational needs a
        // finite positive number.
        if (exposureSeconds && *exposureSeconds > 0.0 && std::isfinite(*exposureSeconds))
            exif["Exif.Photo.ExposureTime"] = exposureRational(*exposureSeconds);
        // The tag is written as 16 bits, so larger speeds are held at 65535; without the limit
        // 102400 would wrap to 36864.
        if (isoSpeed && *isoSpeed > 0)
            exif["Exif.Photo.ISOSpeedRatings"] = std::uint16_t(std::min(*isoSpeed, 65535));
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exif);
        return {blob.begin(), blob.end()};
    } catch (const std::exception &e) {
        error = e.what();
        return {};
    }
}

PhotoFacts PhotoFacts::fromExifBlock(const std::uint8_t *block, std::size_t size)
{
    muteExiv2();
    PhotoFacts facts;
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, block, std::uint32_t(size));
        facts.software = text(exif, "Exif.Image.Software");
        facts.make = text(exif, "Exif.Image.Make");
        facts.model = text(exif, "Exif.Image.Model");
        facts.description = text(exif, "Exif.Image.ImageDescription");
        if (const std::optional<std::string> date = text(exif, "Exif.Photo.DateTimeOriginal"))
            facts.taken =
                momentFrom(*date, text(exif, "Exif.Photo.OffsetTimeOriginal").value_or(""));
        const auto exposure = exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"));
        if (exposure != exif.end() && exposure->count() > 0) {
            const Exiv2::Rational value = exposure->toRational();
            // A zero on either side states no usable exposure, and a zero denominator must not
            // reach the division.
            if (value.first > 0 && value.second > 0)
                facts.exposureSeconds = double(value.first) / double(value.second);
        }
        const auto iso = exif.findKey(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"));
        if (iso != exif.end() && iso->count() > 0 && iso->toLong() > 0)
            facts.isoSpeed = int(iso->toLong());
    } catch (const std::exception &) {
        // Facts read before the exception are dropped too, so a damaged block never gives a
        // partial result.
        return {};
    }
    return facts;
}

PhotoFacts readPhotoFacts(const std::vector<std::uint8_t> &jpeg)
{
    const std::vector<std::uint8_t> block = imagecodec::jpegExifBlock(jpeg);
    return block.empty() ? PhotoFacts{} : PhotoFacts::fromExifBlock(block.data(), block.size());
}

PhotoFacts readPhotoFactsOfFile(const std::string &path)
{
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    return files::readAll(path, bytes, ec) ? readPhotoFacts(bytes) : PhotoFacts{};
}
