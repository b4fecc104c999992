// nocterra-cli media: the kept photographs and videos, and their copies in the photo library.
#include "commands.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli.h"
#include "media/file_controller.h"
#include "media/file_utility.h"
#include "media/gallery_item.h"
#include "platform/files.h"
#include "mediaio/photo_library.h"
#include "platform/user_defaults.h"
#include "mediaio/video_first_frame.h"
#include "mediaio/image_file.h"

namespace fs = std::filesystem;

namespace {

// Goes to stdout for --help, and to stderr when the words form no valid command.
const char *const kUsage =
    "usage: nocterra-cli media list\n"
    "       nocterra-cli media save <file> [--grant]\n"
    "       nocterra-cli media delete <item...> [--yes]\n"
    "\n"
    "  list      the kept items, newest first, with their type\n"
    "  save      keeps a photograph (.jpeg, .jpg, .png) or a video (.m4v, .mov, .mp4) and hands\n"
    "            it to the photo library (the Nocterra folder in your Pictures or Videos)\n"
    "  delete    removes kept items (paths or file names from `list`) and their library copies\n"
    "\n"
    "  --grant   answers the photo library's first access question with yes; without it the\n"
    "            answer comes from NOCTERRA_PHOTO_ACCESS=granted|denied\n"
    "  --yes     confirms the removal of library copies (asked on a terminal otherwise)\n";

// The cast matters: std::tolower takes only unsigned char values or EOF, and a byte above 127 in a
// UTF-8 answer may be a negative char.
std::string lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Anything that is not an image is shown as a video.
const char *typeName(GalleryItemType type)
{
    return type == GalleryItemType::image ? "image" : "video";
}

// The library copy of a kept item, when it has one.
std::optional<std::string> libraryCopyOf(const std::string &item)
{
    // The settings key is the bare file name, so the folder part of `item` has no influence on the
    // lookup.
    const std::optional<std::string> identifier =
        UserDefaults::standard().stringForKey(fs::path(item).filename().string());
    if (!identifier)
        return std::nullopt;
    // A stored identifier alone is no proof of a copy. When the library finds no asset for it, the
    // item counts as having none.
    const std::vector<PhotoLibrary::Asset> assets =
        PhotoLibrary::shared().fetchAssets({*identifier});
    return assets.empty() ? std::nullopt : std::optional(assets.front().path);
}

// One line per item, newest first: type, path and, when there is one, the library copy, tab
// separated.
int list()
{
    for (const GalleryItem &item : makeGalleryItems(FileController::shared().allMediaFiles())) {
        const std::optional<std::string> copy = libraryCopyOf(item.urlString);
        // A line has two fields without a library copy and three with one; the second tab is
        // printed only together with the copy.
        std::printf("%s\t%s%s%s\n", typeName(item.type), item.urlString.c_str(), copy ? "\t" : "",
                    copy ? copy->c_str() : "");
    }
    return cli::kOk;
}

int save(const std::string &input)
{
    const std::string extension = cli::lowerExtension(input);
    const bool photo = extension == ".jpeg" || extension == ".jpg" || extension == ".png";
    const bool video = extension == ".m4v" || extension == ".mov" || extension == ".mp4";
    if (!photo && !video)
        return cli::fail(cli::kBadArguments, "media save: " + input +
                                                 " is neither a photograph (.jpeg, .jpg, .png)"
                                                 " nor a video (.m4v, .mov, .mp4)");
    std::string error;
    if (!cli::checkReadableInput(input, error))
        return cli::fail(cli::kUnreadableInput, error);

    std::error_code ec;
    std::optional<std::string> kept;
    QTemporaryDir scratch;
    if (photo) {
        std::vector<std::uint8_t> bytes;
        if (!files::readAll(input, bytes, ec))
            return cli::fail(cli::kUnreadableInput, "cannot read " + input + ": " + ec.message());
        // A picture that cannot be kept is the input's problem, not the store's.
        std::string unusable;
        kept = FileController::shared().savePhoto(bytes, &unusable);
        if (!kept && !unusable.empty())
            return cli::fail(cli::kUnreadableInput, "cannot open " + input + ": " + unusable);
    } else {
        // A video is kept only when it plays, at least its first picture: an empty, foreign
        // or cut-off file would be an item that shows nothing.
        std::string why;
        if (!videoFirstFrame(input, why))
            return cli::fail(cli::kUnreadableInput,
                             "cannot keep " + input + ": it does not play (" + why + ")");
        // The library removes the video it was handed once it has its copy: hand it a copy,
        // so that the user's file stays where it is.
        const std::string handed =
            scratch.path().toStdString() + "/handed" + fs::path(input).extension().string();
        if (!scratch.isValid() || !files::copyNew(input, handed, ec))
            return cli::fail(cli::kUnwritableOutput,
                             "cannot copy " + input + " for the library: " + ec.message());
        kept = FileController::shared().saveVideo(handed);
    }
    if (!kept)
        return cli::fail(cli::kUnwritableOutput, "cannot keep " + input);
    PhotoLibrary::shared().waitUntilIdle();

    std::printf("kept %s\t%s\n", photo ? "image" : "video", kept->c_str());
    if (const std::optional<std::string> copy = libraryCopyOf(*kept)) {
        std::printf("library copy\t%s\n", copy->c_str());
        return cli::kOk;
    }
    switch (PhotoLibrary::shared().authorizationStatus()) {
    case PhotoLibrary::AuthorizationStatus::authorized:
        std::printf("library copy\tnone: the library could not take it\n");
        break;
    case PhotoLibrary::AuthorizationStatus::notDetermined:
        std::printf("library copy\tnone: access was not answered (pass --grant or set "
                    "NOCTERRA_PHOTO_ACCESS=granted)\n");
        break;
    default:
        std::printf("library copy\tnone: access to the photo library is not granted\n");
        break;
    }
    return cli::kOk;
}

// Asks on the terminal whether the library copies may go; no terminal means no.
bool confirmOnTerminal(std::size_t count)
{
    // Tested before the prompt is printed, so a script or pipe gets "no" at once instead of
    // waiting for input.
    if (!::isatty(STDIN_FILENO))
        return false;
    // The question goes to stderr, which keeps stdout to the result lines.
    std::fprintf(stderr, "remove %zu cop%s from the photo library? [y/N] ", count,
                 count == 1 ? "y" : "ies");
    std::string answer;
    // At end of input the answer stays empty, which counts as no.
    std::getline(std::cin, answer);
    return lower(answer) == "y" || lower(answer) == "yes";
}

int removeItems(const std::vector<std::string> &items, bool confirmed)
{
    const std::optional<std::string> folder = FileUtility::shared().mediaFolderURL();
    if (!folder)
        return cli::fail(cli::kFailed, "media delete: the media folder cannot be found");
    // Only the items the store lists (what `list` shows): a name among them, or a path to one.
    // Anything else in the folder (a link, a folder, a file the store does not name) stays.
    const std::vector<std::string> listed = FileController::shared().allMediaFiles();
    std::vector<std::string> paths;
    for (const std::string &item : items) {
        const fs::path path =
            item.find('/') == std::string::npos ? fs::path(*folder) / item : fs::path(item);
        std::error_code ec;
        const fs::path parent = fs::weakly_canonical(path.parent_path(), ec);
        const std::string kept = (fs::path(*folder) / path.filename()).string();
        if (!files::isPlainName(path.filename().string()) ||
            parent != fs::weakly_canonical(*folder, ec) ||
            std::find(listed.begin(), listed.end(), kept) == listed.end())
            return cli::fail(cli::kBadArguments,
                             "media delete: " + item + " is not an item of " + *folder);
        paths.push_back(kept);
    }
    std::vector<bool> existed;
    for (const std::string &path : paths)
        existed.push_back(fs::exists(path));
    std::vector<std::pair<std::string, std::string>> copies;
    for (const std::string &path : paths)
        if (const std::optional<std::string> copy = libraryCopyOf(path))
            copies.emplace_back(path, *copy);

    // Runs on the photo library's service thread.
    PhotoLibrary::shared().setConfirmDeletionHook(
        [confirmed](std::size_t count) { return confirmed || confirmOnTerminal(count); });
    bool removed = false;
    // Runs at once or on the photo library's service thread.
    FileController::shared().deleteItems(paths, [&removed](bool result) { removed = result; });
    PhotoLibrary::shared().waitUntilIdle();

    for (std::size_t i = 0; i < paths.size(); ++i)
        std::printf("%s\t%s\n",
                    fs::exists(paths[i]) ? "still there"
                    : existed[i]         ? "deleted"
                                         : "not found",
                    paths[i].c_str());
    for (const auto &[path, copy] : copies)
        std::printf("library copy %s\t%s\n", fs::exists(copy) ? "kept" : "removed", copy.c_str());
    return removed ? cli::kOk : cli::fail(cli::kFailed, "media delete: not every item was removed");
}

} // namespace

int runMedia(const std::vector<std::string> &args)
{
    std::string error;
    const std::optional<cli::Arguments> parsed =
        cli::Arguments::parse(args, {}, {"--grant", "--yes", "--help", "-h"}, error);
    if (!parsed)
        return cli::fail(cli::kBadArguments, "media: " + error);
    const std::vector<std::string> &words = parsed->positional();
    if (parsed->has("--help") || parsed->has("-h")) {
        std::fputs(kUsage, stdout);
        return cli::kOk;
    }
    // Has to be set before save() runs, since that is when the library may ask for access.
    if (parsed->has("--grant"))
        // Runs on the photo library's service thread.
        PhotoLibrary::shared().setPromptHook([] { return std::optional<bool>(true); });

    // Without any word the action is empty, matches nothing below and ends at the usage text.
    const std::string action = words.empty() ? "" : words[0];
    if (action == "list" && words.size() == 1)
        return list();
    if (action == "save" && words.size() == 2)
        return save(words[1]);
    // Drops the action word: "delete a.png b.png" passes on a.png and b.png. A lone "delete" falls
    // through to the usage text.
    if (action == "delete" && words.size() >= 2)
        return removeItems({words.begin() + 1, words.end()}, parsed->has("--yes"));
    std::fputs(kUsage, stderr);
    return cli::kBadArguments;
}
