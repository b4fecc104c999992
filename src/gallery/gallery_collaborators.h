#pragma once

class AlertPresenter;
class Device;
class FileController;
class ItemImageLoader;
class Scheduler;

// What the gallery's screens work with; each one left null is the process's shared instance.
struct GalleryCollaborators {
    FileController *fileController = nullptr;
    Device *device = nullptr;
    ItemImageLoader *imageLoader = nullptr;
    AlertPresenter *questions = nullptr; // asks the user; null: the one installed at creation
    Scheduler *scheduler = nullptr;

    FileController &files() const;
    Device &theDevice() const;
    ItemImageLoader &loader() const;
    AlertPresenter &asker() const;
    Scheduler &clock() const;
};

// What the gallery's screens do as they appear: they allow every interface orientation and ask
// the device for its landscape orientation when it is held so, else for portrait.
void allowEveryOrientation(Device &device);
