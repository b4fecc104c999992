#pragma once

#include <optional>
#include <string>

// The desktop's trash, where deleted files wait until the user empties it, so that a mistaken
// deletion can be undone here or from the file manager. Outside a sandbox it is the
// freedesktop.org trash of the file's volume (QFile::moveToTrash); inside one (Flatpak) the XDG
// desktop portal's Trash, which does not say where the file went.
//
// Blocking file (and, in a sandbox, D-Bus) calls: any thread.
namespace trash {

struct Trashed {
    std::string original; // where the file was
    std::string file;     // where it lies in the trash; empty when the trash does not say
    std::string info;     // the trash's record of its origin; empty with `file`

    // Whether restore() can bring it back.
    bool restorable() const { return !file.empty(); }
};

// Moves the file at `path` to the trash. None, with `error` saying why, when it stays.
std::optional<Trashed> moveToTrash(const std::string &path, std::string &error);

// Moves a trashed file back to where it was and drops the trash's record of it. Never replaces
// a file that has since taken its place: false, with `error` saying why, and the file stays in
// the trash.
bool restore(const Trashed &trashed, std::string &error);

// Whether this process runs in a sandbox (Flatpak), whose files and trash the desktop reaches
// only through the portal.
bool insideSandbox();

} // namespace trash
