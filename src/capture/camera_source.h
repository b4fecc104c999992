#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CaptureDevice;
class Scheduler;
struct YuvFrame;

// A camera: delivers 8-bit B, G, R, A frames (CV_8UC4), one at a time, on a serial delivery
// thread of its own. Frames are in the device's natural orientation, at the requested size
// where the device allows it.
//
// Live sources (cameras, the synthetic scene, a paced file) drop a frame that falls due while
// the handler is still busy with the previous one; batch sources (an unpaced file) deliver every
// frame, as fast as the handler returns.
class CameraSource {
public:
    enum class Position { Back = 1, Front = 2 };
    // The camera on the other side: front for back, back for front.
    static constexpr Position opposite(Position position)
    {
        return position == Position::Back ? Position::Front : Position::Back;
    }

    struct Settings {
        Position position = Position::Back;
        cv::Size frameSize{1920, 1080}; // asked for; a device may give another size
        double frameRate = 30.0;        // frames per second asked for
        bool mirrored = false;          // flip every frame left-right (front camera preview)
        // The clock that paces a source which keeps its own time (the synthetic scene, a paced
        // file); none: real time. Borrowed; must outlive the run.
        const Scheduler *clock = nullptr;
    };

    // Runs on the delivery thread. `frame` is valid for the call only; the handler may replace
    // it with another matrix.
    using FrameHandler = std::function<void(cv::Mat &frame)>;
    // Runs on the delivery thread, for a frame the source has as a decoder's Y, U, V planes.
    // `frame` is valid for the call only.
    using PlanarFrameHandler = std::function<void(const YuvFrame &frame)>;
    // Runs on the delivery thread after a finite source has delivered its last frame.
    using FinishedHandler = std::function<void()>;

    virtual ~CameraSource() = default;

    // A name for logs and messages, e.g. "synthetic night scene" or "/dev/video0".
    virtual std::string name() const = 0;
    // The camera's name for people, as a photograph's EXIF Model carries it: the device's own
    // description ("Integrated Camera") where it gives one, else name(); empty for a source that
    // is no camera (a file, even one played in a loop like a camera, or the demo scene), whose
    // name (a path on the user's disk) is not for the photograph. Any thread.
    virtual std::string model() const { return name(); }

    // Starts delivering frames to `onFrame`. Returns false, with the reason in the log, when the
    // device cannot be opened; nothing is delivered then (a source that opens on its delivery
    // thread returns true and stops running instead: see ThreadedCameraSource). Starting a
    // running source does nothing and returns true.
    virtual bool start(const Settings &settings, FrameHandler onFrame,
                       FinishedHandler onFinished = {}) = 0;

    // Stops delivery and returns once no handler runs and none will again. Must not be called
    // from a handler. Stopping a stopped source does nothing.
    virtual void stop() = 0;

    virtual bool isRunning() const = 0;

    // Why the last run ended early or could not start, as one sentence for the user ("The
    // camera Integrated Camera went away."); empty when it did not or the source cannot tell.
    // Any thread.
    virtual std::string failure() const { return {}; }

    // From the next start() on, frames that the source has as Y, U, V planes (a decoded video)
    // go to `handler` as those planes instead of to the FrameHandler, so that a consumer able to
    // work on them saves their conversion to B, G, R, A; other frames go to the FrameHandler as
    // before. An empty handler sends every frame to the FrameHandler. Sources without planes
    // ignore it.
    virtual void setPlanarFrameHandler(PlanarFrameHandler handler) { (void)handler; }

    // True for sources that drop late frames (cameras); false for batch input.
    virtual bool isLive() const = 0;

    // True when the camera films the scene upright in a frame of any size asked, portrait ones
    // too (a rendered scene); a sensor delivers its own landscape frames whatever is asked.
    virtual bool filmsAnyShape() const { return false; }

    // Number of frames a finite source will deliver, or -1 when unknown or endless.
    virtual std::int64_t frameCount() const { return -1; }
    // What a finite source knows of its frames before it starts: their size, upright, and rate
    // (frames per second); empty and 0 when unknown.
    virtual cv::Size frameSize() const { return {}; }
    virtual double frameRate() const { return 0.0; }

    // Frames of a finite source that could not be decoded and were left out since the last
    // start; 0 for cameras.
    virtual std::int64_t lostFrames() const { return 0; }

    // The controls of this camera (ISO, exposure time, torch). A source without controls of its
    // own (a video file) gets the plain device: no exposure control, and the LED class torch
    // under `ledRoot` where the machine has one. The source must outlive the device.
    virtual std::unique_ptr<CaptureDevice> makeCaptureDevice(const std::string &ledRoot);
};
