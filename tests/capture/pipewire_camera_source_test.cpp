/*
 * Runs PipeWireCameraSource against cameras played in a private session and checks what it
 * delivers and how a run ends. The usual path is: make a camera and see it running, start a source
 * with a handler from Frames, block in waitFor() until enough frames came, stop the source, and
 * compare the newest frame with what the camera was told to send. Two helpers speak to PipeWire
 * directly: restrictedConnection() for a connection that sees no camera, and ControlledCamera for
 * a node with exposure controls. Frames and ControlledCamera are written on one thread and read on
 * another, so each guards its data with its own mutex.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "capture/capture_device.h"
#include "capture/pipewire_camera_source.h"
#include "mediaio/yuv_frame.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/pipewire_session.h"
#include "support/rerun_in_child.h"

// Every test but the one without a daemon runs in a child process inside a private PipeWire
// session with its session manager, where GStreamer's test source plays the cameras.

using namespace std::chrono_literals;

namespace {

// The limit for a whole child run, well above the 10 s that a single waitFor() may take by
// default.
constexpr auto kSessionTimeout = 40s;

// What a source delivers: how many frames, and the newest of them.
class Frames {
public:
    // The handler keeps a pointer to this object, so a Frames has to live until its source has
    // ended. copyTo() copies the pixels, so newest_ does not depend on the source's buffer after
    // the call. planar_ is left alone, which is how a test tells the two handlers apart.
    CameraSource::FrameHandler handler()
    {
        return [this](cv::Mat &frame) {
            std::lock_guard lock(mutex_);
            frame.copyTo(newest_);
            ++count_;
            arrived_.notify_all();
        };
    }
    // Counts a frame in planar_ and in count_, so waitFor() serves both handlers and planar() ==
    // count() means that every frame came as planes. The conversion to BGRA takes place within the
    // call, so newest() can be checked the same way for both. The size the frame states is kept
    // apart from that of the converted picture.
    CameraSource::PlanarFrameHandler planarHandler()
    {
        return [this](const YuvFrame &frame) {
            std::lock_guard lock(mutex_);
            planarSize_ = frame.size;
            frame.toBgra(newest_);
            ++planar_;
            ++count_;
            arrived_.notify_all();
        };
    }

    // Waits until `count` frames came since the start, at most `timeout`.
    bool waitFor(int count, std::chrono::milliseconds timeout = 10s)
    {
        // The predicate is checked before any waiting, so frames already there count. wait_for()
        // gives up the lock while it sleeps, otherwise the handler could not store the next frame.
        // The result is false if the time runs out with too few.
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return count_ >= count; });
    }
    // Has to be a clone: a plain cv::Mat copy shares its pixels with newest_, and the next frame
    // of the same size would be written into them. Empty if no frame came.
    cv::Mat newest() const
    {
        std::lock_guard lock(mutex_);
        return newest_.clone();
    }
    int count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    int planar() const
    {
        std::lock_guard lock(mutex_);
        return planar_;
    }
    cv::Size planarSize() const
    {
        std::lock_guard lock(mutex_);
        return planarSize_;
    }

private:
    mutable std::mutex mutex_; // guards everything below
    std::condition_variable arrived_;
    cv::Mat newest_;
    int count_ = 0;
    int planar_ = 0;
    cv::Size planarSize_;
};

// A camera whose frames are one 0xRRGGBB colour throughout, so that the mean of a frame is enough
// to check its colours.
VirtualCamera::Setup solid(std::string name, std::uint32_t rgb, std::string format = "YUY2",
                          cv::Size size = {320, 240})
{
    VirtualCamera::Setup setup;
    setup.name = std::move(name);
    setup.format = std::move(format);
    setup.size = size;
    setup.pattern = "solid";
    setup.colour = rgb;
    return setup;
}

// The largest difference of `frame`'s mean from the 0xRRGGBB colour in any channel.
double colourError(const cv::Mat &frame, std::uint32_t rgb)
{
    // The frames are B, G, R, A, so channel 0 is compared with the lowest byte. For 0x3080c0 the
    // wanted means are 192, 128 and 48; a frame with the means 190, 129 and 48 gives 2. The fourth
    // channel is left out, and being a mean the result says nothing about single pixels.
    const cv::Scalar mean = cv::mean(frame);
    const double b = rgb & 0xff, g = (rgb >> 8) & 0xff, r = (rgb >> 16) & 0xff;
    return std::max({std::abs(mean[0] - b), std::abs(mean[1] - g), std::abs(mean[2] - r)});
}

// Whether a whole line equals `line`; a line that merely contains it does not count.
bool logged(const LogCapture &log, const std::string &line)
{
    // Held in a variable so that begin() and end() belong to the same vector.
    const std::vector<std::string> lines = log.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A socket connected to the session's daemon, as the caller of a source may hand one over.
int daemonSocket()
{
    // The caller gets the open descriptor. When the socket cannot be made, the short circuit below
    // skips connect(); when connecting fails, the descriptor is closed here. Both ways add a test
    // failure and return -1.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // PIPEWIRE_RUNTIME_DIR has to be set, as it is dereferenced here without a check; the
    // session's child provides the setting. sun_path is a short fixed array, and snprintf() cuts a
    // longer path instead of writing past the end.
    const std::string path = std::string(std::getenv("PIPEWIRE_RUNTIME_DIR")) + "/pipewire-0";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot connect to " << path;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// A connection to the session's daemon that cannot see its cameras, handed over as the camera
// portal hands over the connection of an application that was not granted the camera: the
// daemon keeps the restriction whoever speaks on the connection next.
int restrictedConnection()
{
    // What the C callbacks below share with this function through their `data` pointer. `pending`
    // is the number of the sync being waited for, `cameras` the ids of the video sources seen so
    // far.
    struct Listing {
        pw_main_loop *loop = nullptr;
        int pending = 0;
        std::vector<std::uint32_t> cameras;
    } listing;
    // Calls to PipeWire only send messages. The daemon handles those of one connection in order,
    // so once it answers the sync, all that was sent before has been handled and the resulting
    // events have arrived. The loop runs on this thread, so `pending` is set before the answer can
    // be dispatched and the callbacks need no lock.
    const auto roundTrip = [&](pw_core *core) {
        listing.pending = pw_core_sync(core, PW_ID_CORE, 0);
        pw_main_loop_run(listing.loop);
    };
    pw_init(nullptr, nullptr);
    listing.loop = pw_main_loop_new(nullptr);
    pw_context *context = pw_context_new(pw_main_loop_get_loop(listing.loop), nullptr, 0);
    pw_core *core = pw_context_connect(context, nullptr, 0);
    int fd = -1;
    // Without a connection `fd` stays -1, the context and loop are still destroyed, and the
    // expectation at the end reports it.
    if (core) {
        pw_core_events coreEvents{};
        coreEvents.version = PW_VERSION_CORE_EVENTS;
        // Only the answer to the awaited sync ends the loop; another number is passed over.
        coreEvents.done = [](void *data, std::uint32_t, int seq) {
            auto *l = static_cast<Listing *>(data);
            if (seq == l->pending)
                pw_main_loop_quit(l->loop);
        };
        pw_registry_events registryEvents{};
        registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
        // The registry announces the objects that already exist as well as new ones, one call
        // each. `props` can be null, and spa_dict_lookup() needs a dictionary.
        registryEvents.global = [](void *data, std::uint32_t id, std::uint32_t, const char *,
                                   std::uint32_t, const spa_dict *props) {
            const char *mediaClass = props ? spa_dict_lookup(props, PW_KEY_MEDIA_CLASS) : nullptr;
            if (mediaClass && std::string(mediaClass) == "Video/Source")
                static_cast<Listing *>(data)->cameras.push_back(id);
        };
        // The hooks are linked into the listener lists by address, so they have to stay in place
        // until spa_hook_remove() takes them out.
        spa_hook coreListener{}, registryListener{};
        pw_core_add_listener(core, &coreListener, &coreEvents, &listing);
        pw_registry *registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
        pw_registry_add_listener(registry, &registryListener, &registryEvents, &listing);
        // Fills listing.cameras; the ids to hide are not known before this has returned.
        roundTrip(core);
        // A permission of 0 takes away even the right to read, which makes the object vanish for
        // this client. Only the cameras present now are named, so they must be running before this
        // function is called.
        std::vector<pw_permission> hidden;
        for (std::uint32_t id : listing.cameras)
            hidden.push_back(PW_PERMISSION_INIT(id, 0));
        pw_client_update_permissions(pw_core_get_client(core), std::uint32_t(hidden.size()),
                                     hidden.data());
        // Makes sure that the daemon has applied the permissions before the socket changes hands.
        roundTrip(core);
        spa_hook_remove(&registryListener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy *>(registry));
        spa_hook_remove(&coreListener);
        // Takes the descriptor out of the core, whose disconnect would otherwise close it. From
        // here on it belongs to the caller.
        fd = pw_core_steal_fd(core);
        pw_core_disconnect(core);
    }
    // The context runs on the loop and so has to go before it.
    pw_context_destroy(context);
    pw_main_loop_destroy(listing.loop);
    EXPECT_GE(fd, 0) << "cannot make a restricted connection";
    return fd;
}

// A camera node with exposure controls as PipeWire's libcamera plugin names them (PropInfo:
// "ExposureTime" in µs, "AnalogueGain", "AeEnable"), made in this process: it sends grey B-G-R-x
// frames of 320x240, 30 a second, and keeps the Props it is given.
class ControlledCamera {
public:
    // Ids from the range that SPA leaves to custom properties. props() returns the received values
    // under these same ids.
    static constexpr std::uint32_t kExposureTime = SPA_PROP_START_CUSTOM + 1;
    static constexpr std::uint32_t kAnalogueGain = SPA_PROP_START_CUSTOM + 2;
    static constexpr std::uint32_t kAeEnable = SPA_PROP_START_CUSTOM + 3;

    // Builds the stream, its offers and the timer first and starts the thread last, so no callback
    // on that thread can meet a camera that is only half made.
    explicit ControlledCamera(const char *name)
    {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("controlled-camera", nullptr);
        pw_thread_loop_lock(loop_);
        // Static because the stream keeps a pointer to this table as long as it lives. One table
        // serves every camera; `data` says which one is meant.
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.param_changed = [](void *data, std::uint32_t id, const spa_pod *param) {
                static_cast<ControlledCamera *>(data)->onParam(id, param);
            };
            e.process = [](void *data) {
                static_cast<ControlledCamera *>(data)->onProcess();
            };
            return e;
        }();
        // The media class makes the node count as a camera; restrictedConnection() looks for the
        // same value.
        stream_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), name,
                                       pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source",
                                                         PW_KEY_MEDIA_ROLE, "Camera",
                                                         PW_KEY_NODE_NAME, name, nullptr),
                                       &events, this);
        // The builder puts all four objects into this buffer and `params` points into it, so it
        // has to last until the stream is connected.
        std::uint8_t buffer[2048];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        // One size and one rate without a choice: a consumer can agree only to 320x240 at 30
        // frames a second.
        const spa_rectangle size{320, 240};
        const spa_fraction rate{30, 1};
        // One format and three PropInfo objects. A range lists its default first, then the
        // smallest and largest value: the exposure time is 20000 µs within 100 to 1000000, the
        // gain 1 within 1 to 16. The exposure test derives its expected limits from these numbers,
        // so both have to change together.
        const spa_pod *params[] = {
            static_cast<const spa_pod *>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
                SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
                SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
                SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate))),
            static_cast<const spa_pod *>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_PropInfo, SPA_PARAM_PropInfo, SPA_PROP_INFO_id,
                SPA_POD_Id(kExposureTime), SPA_PROP_INFO_name, SPA_POD_String("ExposureTime"),
                SPA_PROP_INFO_type, SPA_POD_CHOICE_RANGE_Int(20000, 100, 1000000))),
            static_cast<const spa_pod *>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_PropInfo, SPA_PARAM_PropInfo, SPA_PROP_INFO_id,
                SPA_POD_Id(kAnalogueGain), SPA_PROP_INFO_name, SPA_POD_String("AnalogueGain"),
                SPA_PROP_INFO_type, SPA_POD_CHOICE_RANGE_Float(1.0f, 1.0f, 16.0f))),
            static_cast<const spa_pod *>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_PropInfo, SPA_PARAM_PropInfo, SPA_PROP_INFO_id,
                SPA_POD_Id(kAeEnable), SPA_PROP_INFO_name, SPA_POD_String("AeEnable"),
                SPA_PROP_INFO_type, SPA_POD_CHOICE_Bool(true))),
        };
        // DRIVER lets this node start the graph's cycles itself, which the timer below does.
        // MAP_BUFFERS maps the memory, so that onProcess() finds a pointer to write to. The 4 is
        // the length of `params`.
        pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS),
                          params, 4);
        // A driver paces the graph itself: a frame every 33 ms.
        timer_ = pw_loop_add_timer(
            pw_thread_loop_get_loop(loop_),
            [](void *data, std::uint64_t) {
                // Only asks for a cycle; the frame is filled when the stream then calls
                // onProcess().
                pw_stream_trigger_process(static_cast<ControlledCamera *>(data)->stream_);
            },
            this);
        // In nanoseconds and, by the `false` below, relative to now: the first frame after 33 ms
        // and one every 33 ms from then on, which is about 30 a second.
        timespec first{0, 33000000}, every{0, 33000000};
        pw_loop_update_timer(pw_thread_loop_get_loop(loop_), timer_, &first, &every, false);
        pw_thread_loop_unlock(loop_);
        pw_thread_loop_start(loop_);
    }
    ~ControlledCamera()
    {
        // The thread is still running, so timer and stream are taken down under its lock, the
        // timer first because its callback uses the stream. The lock has to be free again before
        // the stop, which waits for the thread to finish, and the thread needs the lock for that.
        pw_thread_loop_lock(loop_);
        pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), timer_);
        pw_stream_destroy(stream_);
        pw_thread_loop_unlock(loop_);
        pw_thread_loop_stop(loop_);
        pw_thread_loop_destroy(loop_);
    }

    // The values of the Props it was given last, by property.
    std::map<std::uint32_t, double> props() const
    {
        std::lock_guard lock(mutex_);
        return props_;
    }

private:
    // Runs on the camera's loop thread.
    void onParam(std::uint32_t id, const spa_pod *param)
    {
        // A null parameter means that it was cleared, such as the format when a consumer leaves;
        // there is nothing to answer or to keep.
        if (!param)
            return;
        if (id == SPA_PARAM_Format) {
            // Once the format is agreed, the camera states the buffers it needs: 8 by preference,
            // 2 to 16 allowed, each of 320 * 240 * 4 = 307200 bytes in rows of 1280.
            std::uint8_t buffer[256];
            spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
            const spa_pod *buffers = static_cast<const spa_pod *>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
                SPA_POD_CHOICE_RANGE_Int(8, 2, 16), SPA_PARAM_BUFFERS_size,
                SPA_POD_Int(320 * 240 * 4), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(320 * 4)));
            pw_stream_update_params(stream_, &buffers, 1);
        } else if (id == SPA_PARAM_Props) {
            // Cleared first, so the map holds the last Props alone and no mixture with earlier
            // ones. The exposure test needs this to see that the return to automatic sends
            // AeEnable and nothing else.
            std::lock_guard lock(mutex_);
            props_.clear();
            const spa_pod_prop *prop;
            const auto *object = reinterpret_cast<const spa_pod_object *>(param);
            SPA_POD_OBJECT_FOREACH(object, prop)
            {
                int whole = 0;
                float real = 0;
                bool flag = false;
                // Each getter returns 0 only for a value of its own type, so trying them in turn
                // finds the type. All are kept as double, a flag as 1 or 0; a value of another
                // type is left out.
                if (spa_pod_get_int(&prop->value, &whole) == 0)
                    props_[prop->key] = whole;
                else if (spa_pod_get_float(&prop->value, &real) == 0)
                    props_[prop->key] = real;
                else if (spa_pod_get_bool(&prop->value, &flag) == 0)
                    props_[prop->key] = flag ? 1 : 0;
            }
        }
    }
    // Runs on the camera's loop thread.
    void onProcess()
    {
        // No buffer is free while the consumer holds them all; this frame is then skipped and the
        // timer asks again.
        pw_buffer *buffer = pw_stream_dequeue_buffer(stream_);
        if (!buffer)
            return;
        spa_data &data = buffer->buffer->datas[0];
        if (data.data) {
            // The same value in every byte is mid grey in each channel.
            std::memset(data.data, 0x80, 320 * 240 * 4);
            // The chunk tells the consumer which part of the memory is valid and how long a row
            // is; filling the pixels alone does not say so.
            data.chunk->offset = 0;
            data.chunk->size = 320 * 240 * 4;
            data.chunk->stride = 320 * 4;
        }
        // Handed back even if it was not filled, or the stream would have one buffer fewer after
        // each such call.
        pw_stream_queue_buffer(stream_, buffer);
    }

    // The loop owns the thread that the callbacks run on; the stream and the timer hang on it and
    // have to be gone before it is destroyed.
    pw_thread_loop *loop_ = nullptr;
    pw_stream *stream_ = nullptr;
    spa_source *timer_ = nullptr;
    mutable std::mutex mutex_; // guards props_
    std::map<std::uint32_t, double> props_;
};

} // namespace

TEST(PipeWireCameraSource, FramesOfEveryFormatArriveAtTheCamerasSizeInItsColours)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    // The first frame that `setup`'s camera delivers through a source.
    const auto frameOf = [](const VirtualCamera::Setup &setup) {
        // Camera and source live only for this call, so formats tried one after the other never
        // meet, although solid() gives them the same name. The checks here are EXPECT because a
        // failing ASSERT returns without a value, which a lambda returning a picture cannot do.
        VirtualCamera camera(setup);
        EXPECT_TRUE(camera.isRunning()) << camera.failure();
        PipeWireCameraSource source({setup.name});
        Frames frames;
        EXPECT_TRUE(source.start({}, frames.handler()));
        EXPECT_TRUE(frames.waitFor(3)) << source.failure();
        source.stop();
        // A stop that was asked for is no failure, so the text stays empty.
        EXPECT_EQ(source.failure(), "");
        return frames.newest();
    };
    // Red 48, green 128 and blue 192: three different values, so exchanged channels cannot pass.
    const std::uint32_t colour = 0x3080c0;
    struct Case {
        const char *format;
        double tolerance; // the rounding of Y, U, V
    };
    for (const Case &c : {Case{"YUY2", 3}, Case{"NV12", 3}, Case{"I420", 3}, Case{"RGBx", 0.5},
                          Case{"BGRx", 0.5}, Case{"RGB", 0.5}, Case{"BGR", 0.5}, Case{"RGBA", 0.5},
                          Case{"BGRA", 0.5}, Case{"xRGB", 0.5}, Case{"xBGR", 0.5}}) {
        SCOPED_TRACE(c.format);
        const cv::Mat frame = frameOf(solid("TestCam", colour, c.format, {352, 288}));
        EXPECT_EQ(frame.size(), cv::Size(352, 288));
        EXPECT_EQ(frame.type(), CV_8UC4);
        EXPECT_LE(colourError(frame, colour), c.tolerance);
    }
    // JPEG frames (GStreamer's JPEG camera stalls on a solid colour) of the colour bars, against
    // the same bars in I420 at the centre of each of the seven: GStreamer's encoder takes the
    // test source's limited-range samples for full-range ones, so its bars come out as
    // 16 + 219/255 of the colours, within JPEG's loss.
    VirtualCamera::Setup bars;
    bars.pattern = "smpte";
    bars.size = {352, 288};
    bars.format = "I420";
    const cv::Mat reference = frameOf(bars);
    bars.format = "MJPG";
    const cv::Mat decoded = frameOf(bars);
    ASSERT_EQ(decoded.size(), bars.size);
    ASSERT_EQ(reference.size(), bars.size);
    for (int bar = 0; bar < 7; ++bar) {
        SCOPED_TRACE(bar);
        // Seven bars are fourteen half bars, and the centres lie at the odd ones: x is 352 * 1 /
        // 14 = 25 for the first bar and 352 * 13 / 14 = 326 for the last. A fifth of the height,
        // 288 / 5 = 57, lies within the tall bars at the top of the pattern.
        const cv::Point centre(bars.size.width * (2 * bar + 1) / 14, bars.size.height / 5);
        const cv::Vec4b expected = reference.at<cv::Vec4b>(centre);
        const cv::Vec4b pixel = decoded.at<cv::Vec4b>(centre);
        // Blue, green and red only, as alpha has its own check below. A channel of 0 should come
        // out near 16 and one of 255 near 235.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], 16 + expected[channel] * 219.0 / 255.0, 6) << channel;
        EXPECT_EQ(pixel[3], 255);
    }
}

TEST(PipeWireCameraSource, I420FramesGoToAPlanarHandlerAsTheirPlanesUnlessTheyNeedATurn)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    const std::uint32_t colour = 0xc04020;
    // The three cameras run side by side and differ in one point each from the first: the second
    // needs a turn, the third sends a format without separate planes.
    VirtualCamera upright(solid("Upright", colour, "I420"));
    VirtualCamera::Setup turnedSetup = solid("Turned", colour, "I420");
    turnedSetup.properties = {{"api.libcamera.rotation", "90"}};
    VirtualCamera turned(turnedSetup);
    VirtualCamera packed(solid("Packed", colour, "YUY2"));
    ASSERT_TRUE(upright.isRunning() && turned.isRunning() && packed.isRunning());
    struct Case {
        const char *node;
        bool planar;
        cv::Size size;
    };
    // The quarter turn exchanges width and height, hence 240x320 for the second.
    for (const Case &c : {Case{"Upright", true, {320, 240}}, Case{"Turned", false, {240, 320}},
                          Case{"Packed", false, {320, 240}}}) {
        SCOPED_TRACE(c.node);
        PipeWireCameraSource source({c.node});
        Frames frames;
        // Both handlers are given, the planar one before the start; the counts then show which of
        // them the source chose.
        source.setPlanarFrameHandler(frames.planarHandler());
        ASSERT_TRUE(source.start({}, frames.handler()));
        ASSERT_TRUE(frames.waitFor(3)) << source.failure();
        source.stop();
        // Together the two checks mean all or none: in the planar case every frame came as planes,
        // in the others not one did. As at least three frames were counted, zero planar frames
        // cannot equal the count.
        EXPECT_EQ(frames.planar() > 0, c.planar);
        EXPECT_EQ(frames.planar() == frames.count(), c.planar);
        if (c.planar) {
            EXPECT_EQ(frames.planarSize(), c.size);
        }
        EXPECT_EQ(frames.newest().size(), c.size); // the planes' own conversion, or the frame
        EXPECT_LE(colourError(frames.newest(), colour), 3);
    }
}

TEST(PipeWireCameraSource, ASensorMountedAQuarterTurnedGivesUprightPortraitFrames)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    // GStreamer's "colors" picture (hue across, brightness down, no noise: no two turns or
    // mirrorings of it alike), turned by its sensor's rotation, against the same picture unturned.
    VirtualCamera::Setup setup;
    // One setup serves both cameras, so they differ only in name and rotation. No size is given;
    // the default it carries is the 1280x720 expected below.
    setup.name = "Landscape";
    setup.pattern = "colors";
    VirtualCamera landscape(setup);
    setup.name = "Mounted";
    setup.properties = {{"api.libcamera.rotation", "90"}};
    VirtualCamera mounted(setup);
    ASSERT_TRUE(landscape.isRunning() && mounted.isRunning());
    cv::Mat unturned, turned;
    for (auto [node, out] : {std::pair{"Landscape", &unturned}, std::pair{"Mounted", &turned}}) {
        PipeWireCameraSource source({node});
        Frames frames;
        ASSERT_TRUE(source.start({}, frames.handler()));
        ASSERT_TRUE(frames.waitFor(2)) << source.failure();
        source.stop();
        *out = frames.newest();
    }
    EXPECT_EQ(unturned.size(), cv::Size(1280, 720));
    ASSERT_EQ(turned.size(), cv::Size(720, 1280));
    // libcamera's rotation 90: the scene comes turned clockwise; a counter-clockwise quarter turn
    // sets it upright. The test source's first row is now the left column.
    cv::Mat expected, otherWay;
    cv::rotate(unturned, expected, cv::ROTATE_90_COUNTERCLOCKWISE);
    cv::rotate(unturned, otherWay, cv::ROTATE_90_CLOCKWISE);
    // The largest difference of any channel value, so every pixel has to agree to within 2.
    EXPECT_LE(cv::norm(turned, expected, cv::NORM_INF), 2.0);
    // Shows that the picture can tell the two turns apart, without which the check above would
    // prove little. L1 adds up the differences of all channels; divided by the 720 * 1280 pixels,
    // they must exceed 50 a pixel on average.
    EXPECT_GT(cv::norm(turned, otherWay, cv::NORM_L1) / double(turned.total()), 50.0);
}

TEST(PipeWireCameraSource, AskingForASizeTheCameraLacksGivesTheCamerasOwn)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    VirtualCamera camera(solid("TestCam", 0x808080, "YUY2", {1280, 720}));
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    PipeWireCameraSource source({"TestCam"});
    Frames frames;
    CameraSource::Settings settings;
    // Larger than the camera's one size: the source has to settle for 1280x720 and neither fail
    // nor scale the picture up.
    settings.frameSize = {1920, 1080};
    ASSERT_TRUE(source.start(settings, frames.handler()));
    ASSERT_TRUE(frames.waitFor(2)) << source.failure();
    source.stop();
    EXPECT_EQ(frames.newest().size(), cv::Size(1280, 720));
}

TEST(PipeWireCameraSource, TheBackCameraIsTheFirstNodeAndTheFrontCameraTheSecond)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    VirtualCamera back(solid("BackCam", 0xff0000));
    VirtualCamera front(solid("FrontCam", 0x0000ff));
    ASSERT_TRUE(back.isRunning() && front.isRunning());
    PipeWireCameraSource both({"BackCam", "FrontCam"});
    PipeWireCameraSource single({"BackCam"});
    struct Case {
        PipeWireCameraSource *source;
        CameraSource::Position position;
        std::string node;
        std::uint32_t colour;
    };
    using P = CameraSource::Position;
    // `both` is started three times, back, front and back again, so the position has to be taken
    // anew at each start. The last case asks a source with a single node for the front camera and
    // expects that node.
    for (const Case &c :
         {Case{&both, P::Back, "BackCam", 0xff0000}, Case{&both, P::Front, "FrontCam", 0x0000ff},
          Case{&both, P::Back, "BackCam", 0xff0000},
          Case{&single, P::Front, "BackCam", 0xff0000}}) {
        SCOPED_TRACE(c.node);
        CameraSource::Settings settings;
        settings.position = c.position;
        Frames frames;
        ASSERT_TRUE(c.source->start(settings, frames.handler()));
        ASSERT_TRUE(frames.waitFor(2)) << c.source->failure();
        c.source->stop();
        // Read after the stop: the name still is that of the node just used.
        EXPECT_EQ(c.source->name(), c.node);
        EXPECT_LE(colourError(frames.newest(), c.colour), 3);
    }
}

TEST(PipeWireCameraSource, ACameraRemovedWhileStreamingEndsDeliveryWithItsReason)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    VirtualCamera::Setup setup = solid("TestCam", 0x20a020);
    setup.description = "Test Camera";
    VirtualCamera camera(setup);
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    PipeWireCameraSource source({"TestCam"});
    Frames frames;
    ASSERT_TRUE(source.start({}, frames.handler()));
    ASSERT_TRUE(frames.waitFor(3)) << source.failure();
    EXPECT_EQ(source.model(), "Test Camera") << "the node's description, for a photo's facts";
    // Made just before the removal, so that lines from the start of the stream stay out of it.
    LogCapture log;
    camera.remove();
    // Well before the stall limit: the node's removal itself ends the run.
    EXPECT_TRUE(waitUntil([&] { return !source.isRunning(); }, 3s));
    EXPECT_EQ(source.failure(), "The camera Test Camera went away.");
    EXPECT_TRUE(logged(log, "cannot read camera TestCam: the camera went away"))
        << testing::PrintToString(log.lines());
    // Stopping a run that has already ended by itself has to be allowed. The pause after it gives
    // a late frame the chance to show up in the count.
    source.stop();
    const int delivered = frames.count();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(frames.count(), delivered);
}

TEST(PipeWireCameraSource, ANodeOfAnotherNameIsNotThere)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    // Some camera has to be there, or the test could not show that the source does not fall back
    // to another one.
    VirtualCamera camera(solid("TestCam", 0x808080));
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    PipeWireCameraSource source({"NoSuchCam"});
    LogCapture log;
    Frames frames;
    ASSERT_TRUE(source.start({}, frames.handler())); // found out on the delivery thread
    EXPECT_TRUE(waitUntil([&] { return !source.isRunning(); }, 3s));
    EXPECT_EQ(frames.count(), 0); // not some other camera
    EXPECT_EQ(source.failure(), "The camera NoSuchCam is not there.");
    EXPECT_TRUE(logged(log, "cannot read camera NoSuchCam: no such camera"))
        << testing::PrintToString(log.lines());
}

TEST(PipeWireCameraSource, WithoutADaemonStartFailsAtOnce)
{
    // The environment of a session without PipeWire: an empty runtime folder.
    QTemporaryDir empty;
    // Saved as they are, null if not set, for restore() at the end: this test changes the
    // environment of the test process itself.
    const QByteArray runtime = qgetenv("PIPEWIRE_RUNTIME_DIR"), xdg = qgetenv("XDG_RUNTIME_DIR"),
                     remote = qgetenv("PIPEWIRE_REMOTE");
    qputenv("PIPEWIRE_RUNTIME_DIR", empty.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", empty.path().toUtf8());
    // This variable can name the daemon to connect to, and with a full path would lead past the
    // empty folder.
    qunsetenv("PIPEWIRE_REMOTE");
    {
        PipeWireCameraSource source({"TestCam"});
        LogCapture log;
        EXPECT_FALSE(source.start({}, [](cv::Mat &) { ADD_FAILURE() << "frame delivered"; }));
        EXPECT_FALSE(source.isRunning());
        EXPECT_EQ(source.failure(), "The camera service (PipeWire) cannot be reached.");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("cannot open camera TestCam: cannot connect to PipeWire", 0),
                  0u)
            << log.lines()[0];
    }
    // Setting a variable that was not set before to an empty value would change what later tests
    // see, so a null value unsets it.
    const auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("PIPEWIRE_RUNTIME_DIR", runtime);
    restore("XDG_RUNTIME_DIR", xdg);
    restore("PIPEWIRE_REMOTE", remote);
}

TEST(PipeWireCameraSource, ConnectsThroughTheDescriptorItIsGivenForEachStart)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    VirtualCamera camera(solid("TestCam", 0x4060a0));
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    // Atomic, so the count can be read here whichever thread the source makes the call on.
    std::atomic<int> calls{0};
    PipeWireCameraSource source({"TestCam"}, [&] {
        ++calls;
        return daemonSocket();
    });
    for (int run = 1; run <= 2; ++run) {
        Frames frames;
        ASSERT_TRUE(source.start({}, frames.handler()));
        ASSERT_TRUE(frames.waitFor(2)) << source.failure();
        source.stop();
        // One descriptor a start: 1 call after the first run and 2 after the second, so the first
        // is not used again.
        EXPECT_EQ(calls, run);
        EXPECT_LE(colourError(frames.newest(), 0x4060a0), 3);
    }
}

TEST(PipeWireCameraSource, ARefusedOrBrokenConnectionEndsWithAFailure)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    VirtualCamera camera(solid("TestCam", 0x808080));
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    struct Case {
        const char *what;
        std::function<std::optional<int>()> remoteFd;
        std::string failure; // empty: any
    };
    // The first connection works but shows no camera; the second is broken from the beginning. The
    // camera itself runs in both cases, so only the connection can be the cause.
    const Case cases[] = {
        {"a connection not granted the camera", restrictedConnection,
         "The camera TestCam is not there, or access to it was not granted."},
        {"a socket whose other end is gone",
         [] {
             // With its other end closed the descriptor is still valid, but reading meets the end
             // of the stream and writing an error. The connection therefore breaks in use, not for
             // want of a descriptor.
             int ends[2];
             EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
             ::close(ends[1]);
             return ends[0];
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PipeWireCameraSource source({"TestCam"}, c.remoteFd);
        Frames frames;
        LogCapture log;
        // Not asserted, since a broken connection may show during the start or only after it. If
        // the start failed, the wait below ends at once.
        const bool started = source.start({}, frames.handler());
        EXPECT_TRUE(waitUntil([&] { return !source.isRunning(); }, 3s));
        EXPECT_EQ(frames.count(), 0);
        EXPECT_FALSE(source.failure().empty());
        if (!c.failure.empty()) {
            EXPECT_EQ(source.failure(), c.failure);
        }
        // The wording follows from where the failure was found: a failed start says "cannot open
        // camera", a run that ended later "cannot read camera". The last line is compared, as
        // others may come before it.
        const std::string action = started ? "cannot read camera TestCam: " : "cannot open camera";
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back().rfind(action, 0), 0u) << log.lines().back();
    }
}

TEST(PipeWireCameraSource, StopReturnsPromptlyWhileFramesFlow)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    VirtualCamera camera(solid("TestCam", 0x808080, "YUY2", {1280, 720}));
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    PipeWireCameraSource source({"TestCam"});
    Frames frames;
    // A handler slower than the camera: frames queue up behind it and are given back.
    ASSERT_TRUE(source.start({}, [&, handler = frames.handler()](cv::Mat &frame) mutable {
        handler(frame);
        std::this_thread::sleep_for(50ms);
    }));
    // The handler counts a frame before it sleeps, so the fifth comes after at least four pauses
    // of 50 ms: 200 ms in which frames can queue up before the stop.
    ASSERT_TRUE(frames.waitFor(5)) << source.failure();
    const auto before = std::chrono::steady_clock::now();
    source.stop();
    // Not a speed measure: a stop that waited for the stall limit or a stuck stream would take
    // seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.failure(), "");
}

TEST(PipeWireCameraSource, ACameraWithoutControlsRefusesExposureAfterOneLogLine)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    VirtualCamera camera(solid("TestCam", 0x808080, "YUY2", {640, 480}));
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    PipeWireCameraSource source({"TestCam"});
    QTemporaryDir leds; // no torch
    // Made before the start and used across it, so the same object is seen first without and then
    // with knowledge of the node's controls.
    const std::unique_ptr<CaptureDevice> device =
        source.makeCaptureDevice(leds.path().toStdString());
    LogCapture log;
    // Before the start the node's controls are not known: the setting is kept for the start.
    EXPECT_TRUE(device->setCustomExposure(400, RationalTime::make(1, 10)));
    Frames frames;
    ASSERT_TRUE(source.start({}, frames.handler()));
    ASSERT_TRUE(frames.waitFor(2)) << source.failure();
    // The setting kept from before the start is what brings this line, once the node turns out to
    // have no controls. The frames waited for above show that the run got that far and that a
    // refused exposure does not keep the camera from streaming.
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "cannot set exposure of TestCam: it has no exposure controls"});
    // The device reports what is in force, not the setting that was refused.
    EXPECT_TRUE(device->exposure().automatic);
    // Known now: refused at once, with one more line.
    EXPECT_FALSE(device->setCustomExposure(800, RationalTime::make(1, 4)));
    EXPECT_EQ(log.lines().size(), 2u);
    // Automatic needs no controls, so asking for it succeeds even here.
    EXPECT_TRUE(device->setAutomaticExposure());
    const CaptureDevice::Format format = device->activeFormat();
    // A largest ISO and duration of zero stand for a camera without a manual range.
    EXPECT_EQ(format.maxISO, 0.0f);
    EXPECT_EQ(format.maxExposureDuration.value, 0);
    EXPECT_TRUE(device->supportsFrameSize({640, 480}));
    EXPECT_FALSE(device->supportsFrameSize({1920, 1080}));
    EXPECT_FALSE(device->hasTorch());
    EXPECT_EQ(device->name(), "TestCam");
    source.stop();
}

TEST(PipeWireCameraSource, TheExposureControlsOfANodeThatHasThemAreSet)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kSessionTimeout);
    ControlledCamera camera("ControlledCam");
    // The node appears in the session some time after the constructor returns, so the list is
    // asked until it holds the name. `nodes` is tested first because an answer may be lacking.
    ASSERT_TRUE(waitUntil(
        [] {
            const auto nodes = pipeWireVideoSources();
            return nodes &&
                   std::find(nodes->begin(), nodes->end(), "ControlledCam") != nodes->end();
        },
        5s));
    PipeWireCameraSource source({"ControlledCam"});
    QTemporaryDir leds;
    const std::unique_ptr<CaptureDevice> device =
        source.makeCaptureDevice(leds.path().toStdString());
    Frames frames;
    ASSERT_TRUE(source.start({}, frames.handler()));
    ASSERT_TRUE(frames.waitFor(2)) << source.failure();
    EXPECT_EQ(frames.newest().size(), cv::Size(320, 240));

    // The ranges its PropInfo states: ISO 100 a gain step, the exposure time in µs.
    const CaptureDevice::Format format = device->activeFormat();
    // A gain of 1 to 16 at ISO 100 a step gives 100 to 1600. The times are the stated numbers over
    // 1000000, so the longest is one second.
    EXPECT_FLOAT_EQ(format.minISO, 100);
    EXPECT_FLOAT_EQ(format.maxISO, 1600);
    EXPECT_EQ(format.minExposureDuration, RationalTime::make(100, 1000000));
    EXPECT_EQ(format.maxExposureDuration, RationalTime::make(1000000, 1000000));

    LogCapture log;
    using C = ControlledCamera;
    EXPECT_TRUE(device->setCustomExposure(400, RationalTime::make(1, 10)));
    // ISO 400 is a gain of 400 / 100 = 4, and 1/10 s is 100000 µs. AeEnable has to go to 0 with
    // them, as the camera's automatic would otherwise be left on beside the fixed values.
    const std::map<std::uint32_t, double> fixed{
        {C::kAeEnable, 0}, {C::kExposureTime, 100000}, {C::kAnalogueGain, 4}};
    // The Props arrive on the camera's own thread, so they are waited for. Whole maps are
    // compared: a missing property fails, and so does an extra one.
    EXPECT_TRUE(waitUntil([&] { return camera.props() == fixed; }, 3s))
        << testing::PrintToString(camera.props());
    EXPECT_FALSE(device->exposure().automatic);
    EXPECT_TRUE(device->setAutomaticExposure());
    EXPECT_TRUE(waitUntil(
        [&] {
            // Only AeEnable may be sent: a time or gain given along with it would appear in the
            // map and fail the comparison.
            return camera.props() == std::map<std::uint32_t, double>{{C::kAeEnable, 1}};
        },
        3s))
        << testing::PrintToString(camera.props());
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    source.stop();
}
