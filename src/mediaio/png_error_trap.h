#pragma once

#include <csetjmp>
#include <cstdio>

#include <png.h>

// libpng reports an error by calling its error function, which must not return: ours keeps the
// message and jumps back to the setjmp on `jump` in the function that called libpng. Pass the
// trap as the error pointer of png_create_read_struct / png_create_write_struct with pngFail and
// pngQuiet (warnings are not ours to show). The jump leaves no C++ object with a destructor
// behind: a caller frees what it must after landing. Only this layer's .cpp files include it, so
// libpng stays behind the layer's public headers.
struct PngErrorTrap {
    std::jmp_buf jump;
    char message[256] = {};
};

[[noreturn]] inline void pngFail(png_structp png, png_const_charp text)
{
    auto *trap = static_cast<PngErrorTrap *>(png_get_error_ptr(png));
    std::snprintf(trap->message, sizeof trap->message, "%s", text);
    std::longjmp(trap->jump, 1);
}

inline void pngQuiet(png_structp, png_const_charp) {}
