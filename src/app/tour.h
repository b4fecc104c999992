#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "camera_screen/camera_mode.h"

class Button;
class CameraViewController;
class GalleryViewController;
class PreviewViewController;
class DialogPresenter;
class QQuickItem;
class QQuickWindow;

// The app walking its main path by itself, for a first look on a machine without a screen and
// for reviewing the interface: a 3 s long exposure, a 3 s exposure video, a green square
// photograph, a night-vision photograph and a 3 s night-vision movie, each through the camera
// screen's own actions (what its buttons call), with a screenshot of every mode written into the
// tour's folder (longexp.png, expvideo.png, square.png, photo.png, video.png) and the kept
// files' paths in kept.txt. Then it opens what was kept: the gallery (gallery.png), two tiles
// checked by long presses (gallery-selecting.png), a photograph in the preview (preview.png) with
// its share sheet (share.png), the photograph in the editor (editor.png) kept with more colour
// and a corner cropped away (crop.png), a video playing (player.png), and goes back to the
// camera, which it then shows in a 1400x800 window (landscape.png) and with its dual face in the
// first window's shape (dual-portrait.png), opens the settings (settings.png), and has the app
// show its opening screen in German (longexp-de.png). A step that does not happen in time
// ends the tour as failed, saying which.
// Main thread only.
class Tour : public QObject {
    Q_OBJECT

public:
    // Walks `camera` shown in `window` (both borrowed; they must outlive the tour), writing into
    // `directory` (made when missing).
    Tour(CameraViewController &camera, QQuickWindow &window, QString directory,
         QObject *parent = nullptr);

    // Answers the questions `dialogs` shows (borrowed) the way the dialog proposes, as a user
    // taps its highlighted button; the first one is photographed (question.png) before.
    void answerDialogs(DialogPresenter &dialogs);

    // Starts the walk; finished() follows. `processClock` was started as the process began.
    void start(const QElapsedTimer &processClock);

    // What went wrong; empty while nothing did.
    const QString &error() const { return error_; }
    // The paths of the items the tour kept, newest last.
    const QStringList &kept() const { return kept_; }
    // Time from `processClock` (see start()) to the first live picture, in milliseconds; -1
    // before it.
    qint64 firstFrameMs() const { return firstFrameMs_; }
    // What the tour measured, one "name value unit" line each: pictures the live view got and
    // frames the window drew per second while each capture ran, the longest pause of the event
    // loop during mode switches and during the whole tour. bench/ reads them (tour-stats.txt).
    const QStringList &measurements() const { return measurements_; }

signals:
    // The walk has ended: `ok` when every step happened.
    void finished(bool ok);

private:
    struct Step {
        QString what;                // for the failure message
        std::function<void()> act;   // run once as the step begins
        std::function<bool()> done;  // polled until true
        std::chrono::milliseconds timeout;
    };

    void add(QString what, std::function<void()> act, std::function<bool()> done,
             std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Steps that wait, press, or shoot the window.
    void pause(std::chrono::milliseconds time);
    void screenshot(const QString &name);
    void swipeTo(int mode);
    // A pause of `time` while a capture runs in `engine`, measuring the live view.
    void measure(QString name, std::chrono::milliseconds time);
    void heartbeat();
    void dialogShown();
    // A screen's button and the action it calls.
    using Outlet = Button *(CameraViewController::*)() const;
    using Action = void (CameraViewController::*)(Button *);
    // A night-vision photograph in `mode`, the rendering chosen with the button `rendering`.
    void photograph(CameraMode mode, Outlet rendering, Action choose, const QString &name,
                    QString what);
    // A recording of a few seconds in `mode`, started and stopped with `shutter`.
    void record(CameraMode mode, Outlet shutter, Action press, const QString &name, QString what);
    // Waits for the screen to keep an item after `act` ran.
    void keep(QString what, std::function<void()> act);
    // The walk through the gallery and the preview.
    void browse();
    // The camera screen in a landscape window (landscape.png) and its dual face in a portrait
    // window (dual-portrait.png).
    void faces();
    // The opening screen as the app shows it in `language` under `locale` (name.png).
    void otherLanguage(const QString &language, const QString &locale, const QString &name);
    // The live area of the camera screen's face named `face` while it shows; null otherwise.
    QQuickItem *liveArea(const char *face) const;
    // The screen of type T on top of the stack, its transition over; null otherwise.
    template <typename T> T *settledTop() const;
    // Waits until the top screen is a T, after `act` ran.
    template <typename T> void reach(QString what, std::function<void()> act);

    void poll();
    void begin(std::size_t index);
    void fail(const QString &why);
    void succeed();

    CameraViewController &camera_;
    QQuickWindow &window_;
    QString directory_;
    std::vector<Step> steps_;
    std::size_t current_ = 0;
    QTimer poller_;
    QElapsedTimer sinceStep_;
    std::size_t keptBefore_ = 0; // kept_'s size before the last keeping step acted
    QStringList kept_;
    QString error_;
    qint64 firstFrameMs_ = -1;
    QElapsedTimer processClock_;
    QPointer<DialogPresenter> dialogs_;
    bool questionShot_ = false;

    // Measurements.
    QStringList measurements_;
    QTimer heartbeat_;             // ticks as often as it can while the event loop is free
    QElapsedTimer sinceHeartbeat_;
    bool switching_ = false;       // a mode switch step runs
    bool leavingPlayer_ = false;   // from the player's close to the end of the tour
    qint64 longestSwitchStallMs_ = 0;
    qint64 longestLeavingPlayerStallMs_ = 0;
    qint64 longestStallMs_ = 0;
    qint64 longestUngrabbedStallMs_ = 0; // not counting the tour's own window grabs
    bool grabbed_ = false;               // a window grab held the event loop since the last beat
    qint64 windowFrames_ = 0;      // frames the window has drawn
    qint64 sinkFrames_ = 0;        // frames the night-vision view's sink got
};
