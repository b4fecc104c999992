#pragma once

#include <map>
#include <string>

// The EXIF facts of a picture file as the exiv2 program reads them ("exiv2 -Pkv"): key (such as
// "Exif.Photo.ExposureTime") to its plain value ("1/12"). Empty when exiv2 finds none or fails.
std::map<std::string, std::string> exifOf(const std::string &path);
