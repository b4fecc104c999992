#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/camera_info.h"

class CameraSource;
class UserDefaults;

// Which camera the app films with: the machine's cameras as listed, the one in use, and whether
// the user asked for the demo scene (the synthetic night street) instead. Both engines make their
// sources here, so that they film the same camera.
//
// At start the camera is the one last used (remembered in the user defaults), else the list's
// first (PipeWire's back cameras before its front ones, then V4L2 devices), else none. The
// synthetic scene is used only when the user asks for it: without a camera, makeSource() gives
// nothing and the camera screen says so.
//
// Main thread only.
class CameraChoice : public QObject {
    Q_OBJECT

public:
    // Whether the app may use the machine's cameras, as the desktop said.
    enum class Access {
        Pending, // still being asked: nothing to say yet
        Granted,
        Refused, // the user or the system said no; refusal() says it in one sentence
    };

    struct Platform {
        // Lists the machine's cameras, in the order they are offered.
        std::function<std::vector<CameraInfo>()> listCameras;
        // Makes the source of `first`, switching to `second` (may be the same camera).
        std::function<std::unique_ptr<CameraSource>(const CameraInfo &first,
                                                    const CameraInfo &second)>
            makeCameraSource;
        // Makes the demo scene's source.
        std::function<std::unique_ptr<CameraSource>()> makeDemoSource;
        // Where the camera in use is remembered (borrowed); none: the app's own defaults.
        UserDefaults *defaults = nullptr;
    };

    // The user defaults key of the camera in use: its id.
    static constexpr const char *kCameraKey = "camera";

    // Lists the cameras and picks the one to start with; `preferred` (an id the user named)
    // comes before the remembered one. `access` Pending lists nothing until it is granted.
    explicit CameraChoice(Platform platform, std::optional<std::string> preferred = {},
                          Access access = Access::Granted, QObject *parent = nullptr);
    ~CameraChoice() override;

    // The cameras, as last listed.
    const std::vector<CameraInfo> &cameras() const { return cameras_; }
    // The camera new sources start with; none without a camera (or while the demo runs).
    std::optional<CameraInfo> current() const;
    // The camera a switch goes to from `camera`: the first on the other side where both sides
    // are known, else the next in the list (around to the start); `camera` itself when it is
    // the only one.
    CameraInfo switchPartner(const CameraInfo &camera) const;

    Access access() const { return access_; }
    // Why the cameras may not be used, for the camera screen; empty unless refused.
    const QString &refusal() const { return refusal_; }
    // The desktop's answer: a grant lists the cameras again, a refusal empties the list.
    void setAccess(Access access, const QString &refusal = {});

    // Whether there is something to film: a camera, or the demo scene chosen.
    bool hasSource() const { return usesDemoScene_ || current_.has_value(); }
    bool usesDemoScene() const { return usesDemoScene_; }
    // From now on sources film the demo scene (until a camera is chosen).
    void useDemoScene();

    // A new source for an engine: the current camera (switching to its partner), the demo
    // scene, or none when there is neither.
    std::unique_ptr<CameraSource> makeSource() const;

    // The camera in use became `id` (the user switched): remembered for the next start.
    void cameraInUse(const std::string &id);

    // The user chose the listed camera `id` to film with: new sources film it (the demo scene
    // ends), and it is remembered for the next start. False, and nothing changed, when `id` is
    // not listed.
    bool choose(const std::string &id);

    // Lists the cameras again (one was plugged in or went away). A camera that appears while
    // there was none becomes the current one; the demo scene stays until a camera is chosen.
    void refresh();

signals:
    // The list changed, or what new sources film did.
    void changed();

private:
    UserDefaults &defaults() const;
    // The camera to start with among `cameras_`.
    std::optional<CameraInfo> startingCamera(const std::optional<std::string> &preferred) const;

    Platform platform_;
    std::optional<std::string> preferred_;
    Access access_;
    QString refusal_;
    std::vector<CameraInfo> cameras_;
    std::optional<CameraInfo> current_;
    bool usesDemoScene_ = false;
};
