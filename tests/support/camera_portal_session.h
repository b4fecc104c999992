#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

// The desktop's camera portal in the session this process's environment names (a
// PipeWireSession, see pipewire_session.h): the real xdg-desktop-portal and its permission store
// (which keeps answers under HOME), with a stand-in for the desktop's access dialog, an Access
// back end that gives the answer the test chose (access_dialog_backend.py). The portal asks it
// as it would ask GNOME's or KDE's dialog: the portal file names it for the desktop "test".
//
// The processes are stopped when the object goes.
class CameraPortalSession {
public:
    static constexpr const char *kPortal = "/usr/libexec/xdg-desktop-portal";
    static constexpr const char *kPermissionStore = "/usr/libexec/xdg-permission-store";
    static constexpr const char *kPython = "/usr/bin/python3";

    // What the user answers in the access dialog, after `delay`.
    struct Dialog {
        enum class Answer { Allow = 0, Cancel = 1, Deny = 2 };
        Answer answer = Answer::Allow;
        std::chrono::milliseconds delay{0};
    };

    // Why the portal cannot run here (a program or a Python module is missing); empty when it
    // can.
    static std::string missing();

    // Starts the permission store, the dialog and the portal, and waits, at most `timeout`,
    // until each has its name on the bus. The dialog allows at once unless told otherwise.
    CameraPortalSession();
    explicit CameraPortalSession(Dialog dialog,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(15));
    ~CameraPortalSession();
    CameraPortalSession(const CameraPortalSession &) = delete;
    CameraPortalSession &operator=(const CameraPortalSession &) = delete;

    bool isRunning() const;
    // Why it did not come up, with what its processes printed; empty when it runs.
    const std::string &failure() const { return failure_; }

    // The app id of each access dialog shown so far ("" for an app outside a sandbox), in order.
    // Reads what the dialog has printed; the event loop must run for it to arrive.
    std::vector<std::string> dialogs();
    // The app id of each dialog that the portal closed before it was answered.
    std::vector<std::string> closedDialogs();

    // Sets the camera permission of apps outside a sandbox in the permission store, as the
    // desktop's privacy settings do; false when the store did not take it.
    static bool setStoredPermission(bool allowed);

    // Ends the portal, as when it crashes.
    void stopPortal();

    // What the processes printed so far.
    std::string output();

private:
    // The dialog's lines that start with `event` and a tab, with what follows.
    std::vector<std::string> events(const std::string &event);

    QTemporaryDir dir_;
    QProcess permissionStore_;
    QProcess dialog_;
    QProcess portal_;
    QByteArray dialogLines_;
    std::string failure_;
};
