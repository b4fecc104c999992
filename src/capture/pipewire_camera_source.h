#pragma once

#include <opencv2/core/mat.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/camera_frame.h"
#include "capture/camera_frame_converter.h"
#include "capture/camera_mode.h"
#include "capture/pipewire_capture_device.h"
#include "capture/threaded_camera_source.h"
#include "mediaio/yuv_frame.h"

// A camera that PipeWire serves: a Video/Source node (a webcam through PipeWire's V4L2 plugin, a
// phone's sensor through its libcamera plugin, a virtual camera), streamed into a PipeWire stream
// on a connection and thread loop of its own for each run. The session manager links the stream
// to the node by its name; the stream never moves to another camera.
//
// The mode is the node's best for the asked size and rate (chooseCameraMode() over the formats
// its EnumFormat lists), any of the formats CameraFrameConverter takes. The node paces delivery:
// frames that arrive while the handler is busy are given back to PipeWire unconverted, so the
// handler always gets the newest one and only that one is converted, turned upright by the
// sensor's mounting rotation (api.libcamera.rotation) in the same pass. I420 frames that need
// no turn go to a planar frame handler, where one is set, as their planes.
//
// start() only connects and asks for the camera; the node is found, the mode negotiated and the
// first frame awaited by the delivery thread, so that start() stays quick. A run ends, after one
// logged line "cannot read camera <node>: <reason>" and with failure() saying why, when the node
// is not there, goes away (unplugged, removed), refuses the stream, delivers no frame for five
// seconds (or three of its frame intervals, when longer) or none that can be converted, or when
// the connection to PipeWire breaks. A read notices a stop request within a tenth of a second.
class PipeWireCameraSource final : public ThreadedCameraSource,
                                   private PipeWireCaptureDevice::Node {
public:
    // `nodes`: node names (node.name), the back camera first, the front camera second (the first
    // again when there is only one). `remoteFd`: called on the thread that starts the source, once
    // for each start, for a descriptor to connect through (its ownership passes to the source; the
    // camera portal gives such descriptors), or -1 to connect to the user's PipeWire daemon; empty
    // means -1.
    explicit PipeWireCameraSource(std::vector<std::string> nodes,
                                  std::function<std::optional<int>()> remoteFd = {});
    ~PipeWireCameraSource() override;

    // The node in use, or the back camera's before the first start.
    std::string name() const override;
    // The running node's description, once the node has said it.
    std::string model() const override;
    bool isLive() const override { return true; }
    std::string failure() const override;

    // The node's exposure controls (its PropInfo and Props) and the LED class torch under
    // `ledRoot`.
    std::unique_ptr<CaptureDevice> makeCaptureDevice(const std::string &ledRoot) override;

protected:
    // Connects and asks for the camera, without waiting for it.
    std::optional<Stream> open(const Settings &settings) override;
    // Runs on the delivery thread.
    ReadResult read(std::int64_t index, cv::Mat &bgra, const std::stop_token &stop) override;
    // Runs on the delivery thread.
    ReadResult readPlanar(std::int64_t index, cv::Mat &bgra, const YuvFrame *&planar,
                          const std::stop_token &stop) override;
    // Runs on the delivery thread.
    void close() override;

private:
    // One run's connection, node, stream and buffers (defined in the .cpp).
    class Session;

    // Runs on the delivery thread: the newest frame into `bgra`, or as planes into `planar`
    // where that pointer is given and the frame has them.
    ReadResult next(cv::Mat &bgra, const YuvFrame **planar, const std::stop_token &stop);
    // Runs on the delivery thread: ends the run with the log line and the sentence for the user.
    ReadResult fail(const std::string &reason, const std::string &sentence);
    // Runs on the delivery thread: publishes what the session learnt of its node.
    void takeNodeNews();

    // PipeWireCaptureDevice::Node; any thread.
    std::string nodeName() const override { return name(); }
    std::optional<std::vector<PipeWireControl>> controls() const override;
    bool offersFrameSize(cv::Size size) const override;
    bool setControls(const std::vector<std::pair<PipeWireControl, double>> &values,
                     std::string &error) override;
    void setControlsKnownHandler(std::function<void()> handler) override;

    const std::vector<std::string> nodes_;
    const std::function<std::optional<int>()> remoteFd_;

    mutable std::mutex stateMutex_; // guards current_ and failure_
    std::string current_;
    std::string failure_;

    mutable std::mutex nodeMutex_; // guards controls_ and modes_: the node's, as last learnt
    std::optional<std::vector<PipeWireControl>> controls_;
    std::vector<OfferedCameraMode> modes_;

    std::mutex handlerMutex_; // guards controlsKnown_ and serialises its calls
    std::function<void()> controlsKnown_;

    // Made by open(), then used by the delivery thread, which drops it in close(). Other threads
    // reach it (controls) under sessionMutex_, which its making and dropping hold.
    mutable std::mutex sessionMutex_;
    std::unique_ptr<Session> session_;

    // Touched by the delivery thread only.
    CameraFrameConverter converter_;
    CameraFrame planarFrame_;   // the frame handed out as planes, until the next read
    YuvFrame planar_;           // its planes
    std::string unconvertible_; // why the last frame did not convert
    std::chrono::steady_clock::time_point lastConverted_; // when the last one did (or the start)
    bool conversionLogged_ = false;                       // a failed conversion was logged
};
