#pragma once

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "capture/camera_source.h"

// The common part of every camera source: one delivery thread per running source that reads
// frames from the concrete source and hands them to the FrameHandler, one at a time.
//
// How the thread paces itself is the concrete source's choice, made when it opens:
// - Clock: frame n falls due at n / frameRate seconds after the start, by the clock of the
//   settings. When the handler is still busy as later frames fall due, all but the newest of
//   them are dropped (never queued), so the source's own time skips ahead.
// - Device: the device paces delivery (read() blocks until it has a frame) and the concrete
//   source drops what queued up while the handler was busy.
// - Unpaced: every frame, as fast as the handler returns (batch input).
//
// Frames are 8-bit B, G, R, A in one buffer that is reused from frame to frame; a fresh
// full-size allocation per frame would cost more in page faults than most handlers spend.
//
// Where open() runs is the concrete source's choice too, made when it is constructed: on the
// thread that calls start() (start() then returns false when it cannot open), or on the delivery
// thread before the first read, for a source whose opening takes long (a file whose first frame
// is decoded to prove it): start() then returns at once, true, and a source that cannot open
// logs why and stops running without delivering anything or finishing, as a camera that fails.
//
// Shutdown order: a concrete source calls stop() in its own destructor, so that the thread,
// which calls its read(), is gone before its members are.
class ThreadedCameraSource : public CameraSource {
public:
    ~ThreadedCameraSource() override;

    bool start(const Settings &settings, FrameHandler onFrame,
               FinishedHandler onFinished = {}) final;
    // Joins the delivery thread (after an open in progress there). Not from a handler: there it
    // only asks the thread to end after the handler returns (and the next start() or stop()
    // joins it).
    void stop() final;
    bool isRunning() const final;
    // Not while running.
    void setPlanarFrameHandler(PlanarFrameHandler handler) final;

protected:
    // Where open() runs (see the class comment).
    enum class Opening { OnStartingThread, OnDeliveryThread };
    explicit ThreadedCameraSource(Opening opening = Opening::OnStartingThread);

    enum class Pacing { Clock, Device, Unpaced };

    struct Stream {
        Pacing pacing = Pacing::Clock;
        double frameRate = 30.0; // frames per second, used by Pacing::Clock
    };

    // Stopped: the read gave up on a frame that was not ready when the stop was requested.
    enum class ReadResult { Frame, End, Failed, Stopped };

    // Opens the device or file for `settings`, on the thread that calls start() or, as the
    // source chose, on the delivery thread. Nothing when it cannot, after one logged line
    // "cannot open <what>: <reason>".
    virtual std::optional<Stream> open(const Settings &settings) = 0;

    // Runs on the delivery thread. Reads frame `index` into `bgra` as CV_8UC4 (reusing its
    // buffer). Indices start at 0 and grow; under Pacing::Clock they skip the dropped frames.
    // Failed after one logged line; a cv::Exception counts as Failed. A read that may wait long
    // (for a frame being prepared) ends the wait with Stopped when `stop` is requested, so that
    // stop() returns promptly.
    virtual ReadResult read(std::int64_t index, cv::Mat &bgra, const std::stop_token &stop) = 0;

    // Runs on the delivery thread. read() for a source whose frames may be Y, U, V planes: a
    // frame that is sets `planar` to a view of its planes, valid until the next read, and leaves
    // `bgra` alone; any other frame is read into `bgra` with `planar` null. Called instead of
    // read() while a planar frame handler is set and frames are not mirrored. The default reads
    // B, G, R, A.
    virtual ReadResult readPlanar(std::int64_t index, cv::Mat &bgra, const YuvFrame *&planar,
                                  const std::stop_token &stop);

    // Runs on the delivery thread once delivery has ended: releases the device or file.
    virtual void close() {}

    // Converts an 8-bit grey, B-G-R or B-G-R-A frame into `bgra`, reusing its buffer.
    static void toBgra(const cv::Mat &frame, cv::Mat &bgra);

    // Logs the line "cannot <action> <what>: <reason>", e.g. what = "camera /dev/video0".
    static void logFailure(const std::string &action, const std::string &what,
                           const std::string &reason);

private:
    // Runs on the delivery thread: opens the source (when it opens there), then runs it.
    void openAndRun(const Scheduler &clock, std::stop_token stop);
    // Runs on the delivery thread.
    void run(Stream stream, const Scheduler &clock, std::stop_token stop);
    void joinThread();
    // A frame rate the stream can be paced by: its own, else the one asked, else 30.
    static void completeStream(Stream &stream, const Settings &settings);

    const Opening opening_;
    std::mutex controlMutex_; // serialises start() and stop()
    std::thread thread_;
    Settings settings_;
    FrameHandler onFrame_;
    PlanarFrameHandler onPlanarFrame_; // set between runs only
    FinishedHandler onFinished_;
    cv::Mat buffer_; // the frame buffer, touched by the delivery thread only

    std::mutex stopMutex_; // guards the stopSource_ handle (asking it to stop is thread-safe)
    std::stop_source stopSource_; // of the current run
    std::atomic<bool> running_{false};
    std::atomic<std::thread::id> deliveryThread_{}; // set by the delivery thread while it runs
};
