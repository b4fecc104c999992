#pragma once

class Device;
class FileController;
class ItemImageLoader;

// What the gallery's screens work with; each one left null is the process's shared instance.
struct GalleryCollaborators {
    FileController *fileController = nullptr;
    Device *device = nullptr;
    ItemImageLoader *imageLoader = nullptr;

    FileController &files() const;
    Device &theDevice() const;
    ItemImageLoader &loader() const;
};

// What the gallery's screens do as they appear: they allow every interface orientation and ask
// the device for its landscape orientation when it is held so, else for portrait.
void allowEveryOrientation(Device &device);
