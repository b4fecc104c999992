#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Receives the long-exposure engine's finished results and news of its state, always on the main
// thread.
// The engine holds its delegate weakly: implementations are QObjects, and a destroyed delegate
// is simply no longer told.
class NocterraControllerDelegate {
public:
    virtual ~NocterraControllerDelegate() = default;

    // A still exposure ended: the upright photograph as JPEG bytes, or PNG where the engine was
    // configured so (empty if it could not be encoded). `deepCopy` is 0 unless a 16-bit copy
    // of this photograph follows: then it is the number exposureDeepCopyResult() names that
    // copy by, unique in the process.
    virtual void exposurePhotoResult(const std::vector<std::uint8_t> &jpeg,
                                     std::uint64_t deepCopy) = 0;

    // An exposure video is complete at `path`.
    virtual void exposureVideoResult(const std::string &path) = 0;

    // An exposure video's writing failed and the recording ended: `sentence` is for the screen
    // ("Storage is full — the recording was kept up to 0:33"). What the file holds follows as
    // exposureVideoResult(), unless it holds nothing.
    virtual void exposureVideoFailed(const std::string &sentence) { (void)sentence; }

    // A stack exposure asked for a 16-bit copy (NocterraController::setKeep16BitCopy): the
    // photograph delivered with the number `deepCopy` as a 16-bit R, G, B PNG at `path`, in the
    // engine's getLocalLibraryPath(); `path` is empty when the copy could not be written
    // (logged). It comes after that photograph's exposurePhotoResult(), but other photographs
    // and copies may come in between. The file is the delegate's from now on (to move beside
    // the kept photograph, or to delete).
    virtual void exposureDeepCopyResult(std::uint64_t deepCopy, const std::string &path)
    {
        (void)deepCopy;
        (void)path;
    }

    // The engine's isRecording(), isVideoRecording() or isSaving() may have changed.
    virtual void exposureStateChanged() {}
};
