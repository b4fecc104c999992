#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVideoFrame>
#include <QVideoSink>

#include <opencv2/core/mat.hpp>

#include "filters/image_consumer.h"
#include "platform/view_reduction.h"

// The end of a chain that the interface shows: every picture becomes a B, G, R, X video frame
// for the QVideoSink of a QML VideoOutput. The processing thread writes the picture, in one pass,
// into one of a few reused frames, reduced to the size it is shown at (`pixelSize`, see
// platform/view_reduction.h; whole when the size is not known), and posts it to the main thread,
// never waiting for it: while a posted frame is still pending, later pictures replace it, so a
// busy interface sees the newest one. What the chain keeps (photographs, movies) is not reduced.
class RenderView : public QObject, public ImageConsumer {
    Q_OBJECT
    // How the picture fits the view; the numbers are those of VideoOutput.fillMode.
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    // Where the frames go: a VideoOutput's videoSink; borrowed, may be null.
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    // The size, in device pixels, of the area the frames are shown in (the VideoOutput's);
    // empty while unknown, when frames keep the picture's size.
    Q_PROPERTY(QSize pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)

public:
    enum FillMode {
        Stretch = 0,                    // the whole picture, stretched to the view
        PreserveAspectRatio = 1,        // the whole picture visible, aspect ratio kept
        PreserveAspectRatioAndFill = 2, // the view filled, aspect ratio kept, overflow cut off
    };
    Q_ENUM(FillMode)

    explicit RenderView(QObject *parent = nullptr);
    ~RenderView() override;

    FillMode fillMode() const;
    void setFillMode(FillMode mode);
    QVideoSink *videoSink() const { return sink_; }
    void setVideoSink(QVideoSink *sink);
    QSize pixelSize() const;
    void setPixelSize(QSize size);

    // Runs on the processing thread.
    void newFrame(const cv::Mat &frame, double seconds) override;

    // Any thread: a copy of the last frame shown (empty before the first): the last picture
    // received, reduced as it was shown; for tests and screenshots.
    cv::Mat lastFrame() const;
    // Any thread: pictures received so far.
    std::int64_t framesReceived() const;

signals:
    void fillModeChanged();
    void videoSinkChanged();
    void pixelSizeChanged();

private:
    // Frames in turn; a frame is written again only when it is neither the newest, nor one of
    // the last two the sink got (the renderer may still be reading those), nor being copied by
    // lastFrame().
    static constexpr int kPoolSize = 5;

    // Main thread: hands the newest frame to the sink.
    void showNewest();
    // mutex_ held: a frame nobody is reading, or -1.
    int freeSlotLocked() const;

    QPointer<QVideoSink> sink_; // main thread only

    mutable std::mutex copyMutex_; // one lastFrame() copy at a time
    mutable std::mutex mutex_;     // guards everything below
    FillMode fillMode_ = PreserveAspectRatioAndFill;
    QSize pixelSize_;
    std::array<QVideoFrame, kPoolSize> pool_;
    int newest_ = -1;          // the last written frame
    int shown_ = -1;           // the last frame handed to the sink
    int shownBefore_ = -1;     // the one before it
    mutable int copying_ = -1; // the frame lastFrame() is copying
    int writing_ = -1;         // the frame newFrame() is writing
    bool posted_ = false;      // a showNewest() call is on its way to the main thread
    std::int64_t frames_ = 0;
    viewreduction::Scratch scratch_; // the processing thread's own
};
