/*
 * Picks the injected collaborator or, for a null pointer, the shared one, anew at each call, and
 * sets up the orientation for a gallery screen.
 */
#include "gallery/gallery_collaborators.h"

#include "gallery/item_image_loader.h"
#include "media/file_controller.h"
#include "platform/device.h"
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

void allowEveryOrientation(Device &device)
{
    if (ApplicationDelegate *delegate = ApplicationDelegate::current())
        delegate->setOrientation(ApplicationDelegate::kAll);
    // A device held landscapeLeft is asked for landscapeLeft; any value other than the two
    // landscapes gives portrait. This request is made even without a delegate.
    const DeviceOrientation held = device.orientation();
    device.requestOrientation(held == DeviceOrientation::landscapeLeft ||
                                      held == DeviceOrientation::landscapeRight
                                  ? held
                                  : DeviceOrientation::portrait);
}
