#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "gallery/desktop_services.h"
#include "media/gallery_item.h"
#include "platform/image.h"

class QDBusConnection;
class QImage;

// The preview's share sheet: a modal sheet over the preview offering what desktops offer for a
// kept photo or video — open it with an application the user picks, copy it, show it in its
// folder. QML shows it while `presented` and calls the actions; a successful action closes the
// sheet, a failed one leaves it open with one line saying why (`message`).
//
// One action runs at a time (`busy`): taps while one runs do nothing. An outcome that arrives
// after the sheet was dismissed or presented again for another item is dropped.
//
// Main thread only.
class ShareSheet : public QObject {
    Q_OBJECT
    // In QML ShareSheetModel: "ShareSheet" names the sheet's interface file, ShareSheet.qml.
    QML_NAMED_ELEMENT(ShareSheetModel)
    QML_UNCREATABLE("made by the gallery's screens")
    // The sheet is shown.
    Q_PROPERTY(bool presented READ isPresented NOTIFY presentedChanged)
    // What the item is and when it was kept ("Photo, 15 Dec 2026 21:04"), read from the kept
    // file's name (the time it was kept); the file's name when it names no time.
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    // The item is a video (copied as its file only) rather than a photo.
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY itemChanged)
    // An action is under way; the sheet takes no other until it ends.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    // Why the last action could not be done, one line; empty unless it failed.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    // What is shared: a kept file and, for a photo, the picture the preview shows of it (copied
    // when the file cannot be decoded).
    struct Item {
        std::string path;
        GalleryItemType type = GalleryItemType::image;
        Image image;
    };

    // Hands files to the session bus's services.
    explicit ShareSheet(QObject *parent = nullptr);
    // Hands files to the services on `bus` (tests give a private one).
    explicit ShareSheet(const QDBusConnection &bus, QObject *parent = nullptr);
    ~ShareSheet() override;

    bool isPresented() const { return presented_; }
    QString title() const;
    bool isVideo() const { return item_.type == GalleryItemType::video; }
    bool isBusy() const { return busy_; }
    const QString &message() const { return message_; }

    // Shows the sheet for `item`, replacing the one it showed; no message, nothing under way.
    void present(Item item);

    // Offers the file to an application the user picks (the desktop's chooser).
    Q_INVOKABLE void openWith();
    // Puts the item on the clipboard: a photo as its picture decoded from the file at full size
    // (off the main thread; the picture handed in when the file cannot be decoded) with the
    // file's URI; a video, or a photo without any picture, as the file's URI.
    Q_INVOKABLE void copy();
    // Shows the file in the file manager, or opens its folder.
    Q_INVOKABLE void showInFolder();
    // Closes the sheet without acting; an action under way is forgotten.
    Q_INVOKABLE void dismiss();

signals:
    void presentedChanged();
    void itemChanged();
    void busyChanged();
    void messageChanged();

private:
    // Starts an action when one may start (presented, nothing under way): numbers it, clears
    // the message, and says whether it started.
    bool begin();
    // The outcome of the action numbered `action`: closes the sheet when `failure` is empty,
    // else shows it. Dropped when that action is no longer the current one.
    void finish(unsigned action, const QString &failure);
    // The callback that hands the current action's outcome to finish(), unless the sheet has
    // gone.
    DesktopServices::Done outcome();
    // Main thread: copies the item with `picture` (null for a video).
    void copyWith(unsigned action, const QImage &picture);
    void setPresented(bool presented);
    void setBusy(bool busy);
    void setMessage(const QString &message);

    DesktopServices services_;
    Item item_;
    bool presented_ = false;
    bool busy_ = false;
    QString message_;
    unsigned action_ = 0; // numbers the actions; bumped by present() and dismiss() too
};
