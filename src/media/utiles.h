#pragma once

#include <string>

// Clock texts for elapsed seconds.
class Utiles {
public:
    // "MM:SS" of the whole seconds in `seconds` (the fraction is dropped); minutes are not
    // limited, so 6000 s reads "100:00". Negative or non-finite input reads "00:00".
    static std::string formatShortDuration(double seconds);

    // "HH:MM:SS" of the whole seconds in `seconds`; hours are not limited. Negative or
    // non-finite input reads "00:00:00".
    static std::string formatLongDuration(double seconds);
};
