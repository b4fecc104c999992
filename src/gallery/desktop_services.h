#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusMessage;
class QImage;
class QUrl;

// The desktop's ways of handing a kept file to the user's other programs: open it with an
// application the user picks, put it on the clipboard, show it in the file manager.
//
// Opening and showing ask the desktop's own services on the session bus, asynchronously: the
// XDG desktop portal (org.freedesktop.portal.OpenURI, whose OpenFile shows the desktop's
// application chooser) and the file manager (org.freedesktop.FileManager1). When a service is
// not on the bus or its call fails, they fall back to QDesktopServices::openUrl (xdg-open on
// X11 and Wayland). Their outcome comes back through a callback.
//
// Main thread only. The bus is reached at the first request, not before, so that making the
// object costs nothing on a machine without a session bus. Callbacks whose call is still
// running when the object goes are never called.
class DesktopServices : public QObject {
    Q_OBJECT

public:
    // The outcome of a request: empty when it was done, else one line for the user that says
    // why it could not be ("Cannot open the file: no application is set up for it").
    using Done = std::function<void(const QString &failure)>;

    // The session bus's services.
    explicit DesktopServices(QObject *parent = nullptr);
    // The services on `bus` (a private bus in tests; a bus that is not connected has none).
    explicit DesktopServices(const QDBusConnection &bus, QObject *parent = nullptr);
    ~DesktopServices() override;

    // Offers the file at `path` to an application the user chooses: the portal's OpenFile
    // with the file opened read-only and option ask = true; without the portal, the desktop's
    // default application for the file. `done` runs once, on the main thread, possibly before
    // this returns.
    void openWith(const QString &path, Done done);

    // Shows the file at `path` selected in the file manager's window (ShowItems); without a
    // file manager on the bus, opens its folder. `done` as for openWith().
    void showInFolder(const QString &path, Done done);

    // Puts the file at `path` on the clipboard as its URI (text/uri-list, and the list of
    // copied files that file managers paste) with `picture` as image data; without a picture
    // (a video), with the URI as text as well. Returns the failure, empty when it was done.
    QString copy(const QString &path, const QImage &picture);

private:
    // The bus the services are asked on, connected at the first call.
    QDBusConnection &bus();
    // Sends `call` to a desktop service. When the service is not on the bus or the call fails,
    // logs why it could not `what` ("open <file> with the desktop portal") and opens `fallback`
    // with QDesktopServices instead; `done` hears `failure` when that fails too.
    void callOrOpen(const QDBusMessage &call, const QString &what, const QUrl &fallback,
                    const QString &failure, Done done);

    std::optional<QDBusConnection> bus_;
};
