/*
 * Holds the listed cameras and one picked camera, and builds new sources from that pick. A change
 * of access, a refresh and a user's choice rewrite the list or the pick and then emit changed(),
 * after which makeSource() gives a source for the new state; a source already handed out is not
 * touched here. The demo flag lies over the pick without erasing it, so the picked camera is kept
 * while the demo runs.
 */
#include "capture/camera_choice.h"

#include <QDebug>

#include <algorithm>

#include "capture/camera_source.h"
#include "platform/user_defaults.h"

CameraChoice::CameraChoice(Platform platform, std::optional<std::string> preferred,
                           Access access, QObject *parent)
    : QObject(parent), platform_(std::move(platform)), preferred_(std::move(preferred)),
      access_(access)
{
    Q_ASSERT(platform_.listCameras && platform_.makeCameraSource && platform_.makeDemoSource);
    if (access_ != Access::Granted)
        return;
    cameras_ = platform_.listCameras();
    current_ = startingCamera(preferred_);
    if (!current_)
        qInfo().noquote() << "no camera found";
}

void CameraChoice::setAccess(Access access, const QString &refusal)
{
    // Granting again with no refusal text returns here without listing; a camera plugged in
    // meanwhile is found by refresh().
    if (access == access_ && refusal == refusal_)
        return;
    access_ = access;
    refusal_ = access == Access::Refused ? refusal : QString();
    if (access_ == Access::Granted) {
        cameras_ = platform_.listCameras();
        current_ = startingCamera(preferred_);
    } else {
        cameras_.clear();
        current_.reset();
    }
    emit changed();
}

CameraChoice::~CameraChoice() = default;

UserDefaults &CameraChoice::defaults() const
{
    return platform_.defaults ? *platform_.defaults : UserDefaults::standard();
}

std::optional<CameraInfo>
CameraChoice::startingCamera(const std::optional<std::string> &preferred) const
{
    auto byId = [this](const std::optional<std::string> &id) -> std::optional<CameraInfo> {
        if (!id)
            return std::nullopt;
        const auto found = std::find_if(cameras_.begin(), cameras_.end(),
                                        [&](const CameraInfo &camera) { return camera.id == *id; });
        if (found == cameras_.end())
            return std::nullopt;
        return *found;
    };
    if (std::optional<CameraInfo> named = byId(preferred))
        return named;
    // An id that is not listed falls through to the next rule: with cameras a and b, preferred x
    // and remembered b, the result is b.
    if (std::optional<CameraInfo> remembered = byId(defaults().stringForKey(kCameraKey)))
        return remembered;
    if (cameras_.empty())
        return std::nullopt;
    return cameras_.front();
}

std::optional<CameraInfo> CameraChoice::current() const
{
    if (usesDemoScene_)
        return std::nullopt;
    return current_;
}

CameraInfo CameraChoice::switchPartner(const CameraInfo &camera) const
{
    if (camera.location) {
        const CameraSource::Position other = CameraSource::opposite(*camera.location);
        for (const CameraInfo &candidate : cameras_) {
            if (candidate.location == other)
                return candidate;
        }
    }
    // Reached when the side is unknown or no listed camera is on the other one. A camera missing
    // from the list goes to the first, and from the last of a, b, c the step wraps to a.
    const auto at = std::find(cameras_.begin(), cameras_.end(), camera);
    if (at == cameras_.end())
        return cameras_.empty() ? camera : cameras_.front();
    const auto next = std::next(at) == cameras_.end() ? cameras_.begin() : std::next(at);
    return *next;
}

void CameraChoice::useDemoScene()
{
    if (usesDemoScene_)
        return;
    usesDemoScene_ = true;
    emit changed();
}

std::unique_ptr<CameraSource> CameraChoice::makeSource() const
{
    if (usesDemoScene_)
        return platform_.makeDemoSource();
    if (!current_)
        return nullptr;
    return platform_.makeCameraSource(*current_, switchPartner(*current_));
}

void CameraChoice::cameraInUse(const std::string &id)
{
    defaults().setString(kCameraKey, id);
}

bool CameraChoice::choose(const std::string &id)
{
    const auto found = std::find_if(cameras_.begin(), cameras_.end(),
                                    [&](const CameraInfo &camera) { return camera.id == id; });
    if (found == cameras_.end())
        return false;
    cameraInUse(id);
    // The id is stored even when nothing else changes. While the demo runs, choosing the current
    // camera must get past this check, or the demo would go on.
    if (current_ == *found && !usesDemoScene_)
        return true;
    current_ = *found;
    usesDemoScene_ = false;
    emit changed();
    return true;
}

void CameraChoice::refresh()
{
    if (access_ != Access::Granted)
        return;
    std::vector<CameraInfo> cameras = platform_.listCameras();
    if (cameras == cameras_)
        return;
    cameras_ = std::move(cameras);
    // A camera still listed stays current even if the preferred one has just appeared; only a lost
    // or absent one is picked anew.
    const bool stillThere =
        current_ && std::find(cameras_.begin(), cameras_.end(), *current_) != cameras_.end();
    if (!stillThere)
        current_ = startingCamera(preferred_);
    emit changed();
}
