/*
 * Resolves what the gallery's screens work with at the moment each is asked for: a pointer that
 * was set wins, else the process's own instance is used. The results are references, so an object
 * put in here must outlive the screens that keep them.
 */
#include "gallery/gallery_collaborators.h"

#include "gallery/item_image_loader.h"
#include "media/file_controller.h"
#include "platform/alert_presenter.h"
#include "platform/device.h"
#include "platform/qt_scheduler.h"
#include "ui/application_delegate.h"

FileController &GalleryCollaborators::files() const
{
    return fileController ? *fileController : FileController::shared();
}

Device &GalleryCollaborators::theDevice() const { return device ? *device : Device::current(); }

ItemImageLoader &GalleryCollaborators::loader() const
{
    return imageLoader ? *imageLoader : ItemImageLoader::shared();
}

AlertPresenter &GalleryCollaborators::asker() const
{
    return questions ? *questions : AlertPresenter::current();
}

Scheduler &GalleryCollaborators::clock() const
{
    return scheduler ? *scheduler : QtScheduler::shared();
}

void allowEveryOrientation(Device &device)
{
    if (ApplicationDelegate *delegate = ApplicationDelegate::current())
        delegate->setOrientation(ApplicationDelegate::kAll);
    // Both landscape readings are passed on as they are; whatever else the device reports becomes
    // portrait, so the request never carries another value.
    const DeviceOrientation held = device.orientation();
    device.requestOrientation(held == DeviceOrientation::landscapeLeft ||
                                      held == DeviceOrientation::landscapeRight
                                  ? held
                                  : DeviceOrientation::portrait);
}
