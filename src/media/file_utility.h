#pragma once

#include <optional>
#include <string>

// Where the media folder is: "popop" in the app's application support folder.
class FileUtility {
public:
    // The single instance, created on first use and kept for the life of the process.
    static FileUtility &shared();

    // The media folder's path. Creates the folder, with any missing parents, when nothing exists
    // at its path; when that fails the reason is logged and the path is still returned (the
    // write, copy or listing that follows fails and says so). None when the application support
    // folder itself cannot be looked up. Any thread.
    std::optional<std::string> mediaFolderURL() const;
};
