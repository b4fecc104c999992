#include "capture/pipewire_camera_source.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/debug/types.h>
#include <spa/param/props.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>
#include <spa/pod/builder.h>
#include <spa/pod/iter.h>
#include <spa/utils/result.h>

#include "capture/pipewire_connection.h"

namespace {

// A sentence for the user, in their language, with `camera` for its %1 and `detail` for its %2.
// Any thread: translating is safe on every thread.
std::string sentence(const char *text, const std::string &camera = {},
                     const std::string &detail = {})
{
    const QString translated = QCoreApplication::translate("PipeWireCameraSource", text);
    // Both at once: a camera named with a "%2" is not filled in again.
    if (!detail.empty())
        return translated.arg(QString::fromStdString(camera), QString::fromStdString(detail))
            .toStdString();
    if (!camera.empty())
        return translated.arg(QString::fromStdString(camera)).toStdString();
    return translated.toStdString();
}

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// How long a wait for a frame goes on before it looks at a stop request again.
constexpr Milliseconds kPollInterval(100);
// A camera that delivers no frame for this long (or for three frame intervals, when those are
// longer) has stopped. The first frame after the start is given the same time.
constexpr Milliseconds kStallLimit(5000);
// Buffers PipeWire is asked to keep between the camera and us: one being converted, one newest
// waiting, the others being filled.
constexpr int kBuffers = 8, kFewestBuffers = 3, kMostBuffers = 16;

// The raw video formats taken, in PipeWire's names.
struct RawFormat {
    CameraPixelFormat ours;
    spa_video_format pipewire;
};
constexpr RawFormat kRawFormats[] = {
    {CameraPixelFormat::I420, SPA_VIDEO_FORMAT_I420},
    {CameraPixelFormat::NV12, SPA_VIDEO_FORMAT_NV12},
    {CameraPixelFormat::YUY2, SPA_VIDEO_FORMAT_YUY2},
    {CameraPixelFormat::BGRx, SPA_VIDEO_FORMAT_BGRx},
    {CameraPixelFormat::BGRA, SPA_VIDEO_FORMAT_BGRA},
    {CameraPixelFormat::RGBx, SPA_VIDEO_FORMAT_RGBx},
    {CameraPixelFormat::RGBA, SPA_VIDEO_FORMAT_RGBA},
    {CameraPixelFormat::xRGB, SPA_VIDEO_FORMAT_xRGB},
    {CameraPixelFormat::xBGR, SPA_VIDEO_FORMAT_xBGR},
    {CameraPixelFormat::BGR, SPA_VIDEO_FORMAT_BGR},
    {CameraPixelFormat::RGB, SPA_VIDEO_FORMAT_RGB},
};

std::optional<CameraPixelFormat> fromPipeWire(std::uint32_t format)
{
    for (const RawFormat &raw : kRawFormats) {
        if (std::uint32_t(raw.pipewire) == format)
            return raw.ours;
    }
    return std::nullopt;
}

spa_video_format toPipeWire(CameraPixelFormat format)
{
    for (const RawFormat &raw : kRawFormats) {
        if (raw.ours == format)
            return raw.pipewire;
    }
    return SPA_VIDEO_FORMAT_UNKNOWN;
}

std::string property(const spa_dict *props, const char *key)
{
    const char *value = props ? spa_dict_lookup(props, key) : nullptr;
    return value ? value : "";
}

// For people: the node's description, else its nick, else its name.
std::string describedNode(const spa_dict *props)
{
    for (const char *key : {PW_KEY_NODE_DESCRIPTION, PW_KEY_NODE_NICK, PW_KEY_NODE_NAME}) {
        std::string value = property(props, key);
        if (!value.empty())
            return value;
    }
    return {};
}

// The values of a property's pod: a single value, or those of its choice (default first).
struct PodValues {
    std::uint32_t choice = SPA_CHOICE_None;
    std::uint32_t type = SPA_TYPE_None;
    std::uint32_t count = 0;
    const std::uint8_t *body = nullptr;
    std::uint32_t size = 0; // of one value

    template <typename T> const T *at(std::uint32_t i) const
    {
        return i < count && size >= sizeof(T) ? reinterpret_cast<const T *>(body + i * size)
                                              : nullptr;
    }
};

PodValues valuesOf(const spa_pod *pod)
{
    PodValues values;
    if (!pod)
        return values;
    const spa_pod *child = spa_pod_get_values(pod, &values.count, &values.choice);
    values.type = SPA_POD_TYPE(child);
    values.size = SPA_POD_BODY_SIZE(child);
    values.body = static_cast<const std::uint8_t *>(SPA_POD_BODY_CONST(child));
    return values;
}

const spa_pod *propertyPod(const spa_pod *object, std::uint32_t key)
{
    const spa_pod_prop *prop = spa_pod_find_prop(object, nullptr, key);
    return prop ? &prop->value : nullptr;
}

double framesPerSecond(const spa_fraction &fraction)
{
    return fraction.denom > 0 ? double(fraction.num) / double(fraction.denom) : 0.0;
}

// The modes an EnumFormat param offers: one for each format and size it lists.
std::vector<OfferedCameraMode> offeredModes(const spa_pod *param)
{
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video)
        return {};
    std::vector<CameraPixelFormat> formats;
    if (mediaSubtype == SPA_MEDIA_SUBTYPE_mjpg) {
        formats.push_back(CameraPixelFormat::MJPEG);
    } else if (mediaSubtype == SPA_MEDIA_SUBTYPE_raw) {
        const PodValues ids = valuesOf(propertyPod(param, SPA_FORMAT_VIDEO_format));
        for (std::uint32_t i = 0; ids.type == SPA_TYPE_Id && i < ids.count; ++i) {
            const std::optional<CameraPixelFormat> format = fromPipeWire(*ids.at<std::uint32_t>(i));
            if (format && std::find(formats.begin(), formats.end(), *format) == formats.end())
                formats.push_back(*format);
        }
    }

    OfferedCameraMode mode;
    const PodValues rates = valuesOf(propertyPod(param, SPA_FORMAT_VIDEO_framerate));
    if (rates.type == SPA_TYPE_Fraction && rates.count > 0) {
        if (rates.choice == SPA_CHOICE_Range || rates.choice == SPA_CHOICE_Step) {
            if (const auto *low = rates.at<spa_fraction>(1))
                mode.minRate = framesPerSecond(*low);
            if (const auto *high = rates.at<spa_fraction>(2))
                mode.maxRate = framesPerSecond(*high);
        } else {
            for (std::uint32_t i = rates.choice == SPA_CHOICE_Enum && rates.count > 1 ? 1 : 0;
                 i < rates.count; ++i) {
                const double rate = framesPerSecond(*rates.at<spa_fraction>(i));
                if (rate > 0.0)
                    mode.rates.push_back(rate);
            }
        }
    }
    std::vector<std::pair<cv::Size, cv::Size>> sizes; // smallest and largest of each entry
    const PodValues listed = valuesOf(propertyPod(param, SPA_FORMAT_VIDEO_size));
    if (listed.type == SPA_TYPE_Rectangle && listed.count > 0) {
        const auto size = [&](std::uint32_t i) {
            const spa_rectangle *r = listed.at<spa_rectangle>(i);
            return r ? cv::Size(int(r->width), int(r->height)) : cv::Size();
        };
        if (listed.choice == SPA_CHOICE_Range || listed.choice == SPA_CHOICE_Step) {
            sizes.emplace_back(size(1), size(2));
        } else {
            for (std::uint32_t i = listed.choice == SPA_CHOICE_Enum && listed.count > 1 ? 1 : 0;
                 i < listed.count; ++i)
                sizes.emplace_back(size(i), size(i));
        }
    }
    std::vector<OfferedCameraMode> modes;
    for (CameraPixelFormat format : formats) {
        for (const auto &[low, high] : sizes) {
            if (high.empty())
                continue;
            mode.format = format;
            mode.minSize = low;
            mode.maxSize = high;
            modes.push_back(mode);
        }
    }
    return modes;
}

// A control that a PropInfo param describes; none for kinds other than numbers and switches.
std::optional<PipeWireControl> controlOf(const spa_pod *param)
{
    std::uint32_t id = 0;
    const char *name = nullptr;
    if (spa_pod_parse_object(param, SPA_TYPE_OBJECT_PropInfo, nullptr, SPA_PROP_INFO_id,
                             SPA_POD_Id(&id), SPA_PROP_INFO_name, SPA_POD_OPT_String(&name)) < 0 ||
        !name)
        return std::nullopt;
    // A range or list of values (a choice), which the parser does not collect as a plain pod.
    const spa_pod *type = propertyPod(param, SPA_PROP_INFO_type);
    if (!type)
        return std::nullopt;
    const PodValues values = valuesOf(type);
    PipeWireControl control;
    control.id = id;
    control.name = name;
    const auto number = [&](std::uint32_t i) -> std::optional<double> {
        switch (values.type) {
        case SPA_TYPE_Int:
            if (const auto *v = values.at<std::int32_t>(i))
                return double(*v);
            break;
        case SPA_TYPE_Float:
            if (const auto *v = values.at<float>(i))
                return double(*v);
            break;
        case SPA_TYPE_Bool:
            if (const auto *v = values.at<std::int32_t>(i))
                return *v ? 1.0 : 0.0;
            break;
        default:
            break;
        }
        return std::nullopt;
    };
    switch (values.type) {
    case SPA_TYPE_Int:
        control.type = PipeWireControl::Type::Int;
        break;
    case SPA_TYPE_Float:
        control.type = PipeWireControl::Type::Float;
        break;
    case SPA_TYPE_Bool:
        control.type = PipeWireControl::Type::Bool;
        break;
    default:
        return std::nullopt;
    }
    const std::optional<double> byDefault = number(0);
    if (!byDefault)
        return std::nullopt;
    control.defaultValue = *byDefault;
    if (values.choice == SPA_CHOICE_Range || values.choice == SPA_CHOICE_Step) {
        control.minimum = number(1).value_or(*byDefault);
        control.maximum = number(2).value_or(*byDefault);
    } else if (values.choice == SPA_CHOICE_Enum) {
        for (std::uint32_t i = 1; i < values.count; ++i) {
            if (const std::optional<double> choice = number(i))
                control.choices.push_back(*choice);
        }
        if (!control.choices.empty()) {
            control.minimum = *std::min_element(control.choices.begin(), control.choices.end());
            control.maximum = *std::max_element(control.choices.begin(), control.choices.end());
        }
    } else if (control.type == PipeWireControl::Type::Bool) {
        control.maximum = 1.0;
    } else {
        control.minimum = control.maximum = *byDefault;
    }
    if (control.type == PipeWireControl::Type::Bool && values.choice != SPA_CHOICE_Enum)
        control.maximum = 1.0;
    return control;
}

// The EnumFormat params the stream offers: the chosen mode first where there is one, then every
// format taken at any size and rate, by default the asked ones.
std::vector<const spa_pod *> formatParams(spa_pod_builder &builder,
                                          const std::optional<CameraMode> &chosen, cv::Size size,
                                          double rate)
{
    std::vector<const spa_pod *> params;
    const auto rectangle = [](cv::Size s) {
        return spa_rectangle{std::uint32_t(std::max(s.width, 1)),
                             std::uint32_t(std::max(s.height, 1))};
    };
    const auto fraction = [](double r) {
        return spa_fraction{std::uint32_t(std::lround(std::clamp(r, 0.0, 1000.0) * 1000.0)), 1000};
    };
    if (chosen) {
        spa_pod_frame frame;
        spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
        spa_pod_builder_add(&builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), 0);
        if (chosen->format == CameraPixelFormat::MJPEG) {
            spa_pod_builder_add(&builder, SPA_FORMAT_mediaSubtype,
                                SPA_POD_Id(SPA_MEDIA_SUBTYPE_mjpg), 0);
        } else {
            spa_pod_builder_add(&builder, SPA_FORMAT_mediaSubtype,
                                SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
                                SPA_POD_Id(toPipeWire(chosen->format)), 0);
        }
        const spa_rectangle fixed = rectangle(chosen->size);
        spa_pod_builder_add(&builder, SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&fixed), 0);
        if (chosen->rate > 0.0) {
            // A listed rate exactly as the camera states it, 30000/1001 included, is matched
            // within PipeWire's negotiation only by a range around it.
            const spa_fraction wanted = fraction(chosen->rate);
            const spa_fraction low = fraction(chosen->rate - 0.01);
            const spa_fraction high = fraction(chosen->rate + 0.01);
            spa_pod_builder_add(&builder, SPA_FORMAT_VIDEO_framerate,
                                SPA_POD_CHOICE_RANGE_Fraction(&wanted, &low, &high), 0);
        }
        params.push_back(static_cast<const spa_pod *>(spa_pod_builder_pop(&builder, &frame)));
    }
    const spa_rectangle askedSize = rectangle(size), smallest{1, 1}, largest{16384, 16384};
    const spa_fraction askedRate = fraction(rate > 0.0 ? rate : 30.0), slowest{0, 1},
                       fastest{1000, 1};
    {
        spa_pod_frame frame, choice;
        spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
        spa_pod_builder_add(&builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                            SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
        spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
        spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
        spa_pod_builder_id(&builder, kRawFormats[0].pipewire); // the default
        for (const RawFormat &raw : kRawFormats)
            spa_pod_builder_id(&builder, raw.pipewire);
        spa_pod_builder_pop(&builder, &choice);
        spa_pod_builder_add(&builder, SPA_FORMAT_VIDEO_size,
                            SPA_POD_CHOICE_RANGE_Rectangle(&askedSize, &smallest, &largest),
                            SPA_FORMAT_VIDEO_framerate,
                            SPA_POD_CHOICE_RANGE_Fraction(&askedRate, &slowest, &fastest), 0);
        params.push_back(static_cast<const spa_pod *>(spa_pod_builder_pop(&builder, &frame)));
    }
    params.push_back(static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_mjpg), SPA_FORMAT_VIDEO_size,
        SPA_POD_CHOICE_RANGE_Rectangle(&askedSize, &smallest, &largest), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&askedRate, &slowest, &fastest))));
    return params;
}

// The colour standard a raw format states; BT.601 in limited range where it states none.
void colourOf(const spa_video_info_raw &info, CameraFrame &frame)
{
    switch (info.color_matrix) {
    case SPA_VIDEO_COLOR_MATRIX_BT709:
        frame.matrix = YuvWeights::Matrix::bt709;
        break;
    case SPA_VIDEO_COLOR_MATRIX_SMPTE240M:
        frame.matrix = YuvWeights::Matrix::smpte240m;
        break;
    case SPA_VIDEO_COLOR_MATRIX_FCC:
        frame.matrix = YuvWeights::Matrix::fcc;
        break;
    default:
        frame.matrix = YuvWeights::Matrix::bt601;
        break;
    }
    frame.fullRange = info.color_range == SPA_VIDEO_COLOR_RANGE_0_255;
}

} // namespace

// One run: the connection, the registry that finds the node, the node's proxy (its formats and
// controls), the stream and the buffers held out of it. Made on the thread that starts the
// source; its listeners run on the connection's loop thread; the delivery thread takes frames.
// Everything but the connection is guarded by the connection's loop lock.
class PipeWireCameraSource::Session {
public:
    // Why the run ended.
    enum class End {
        None,
        NotThere,       // no such camera
        WentAway,       // the node was removed
        Closed,         // the stream was unlinked, the node still there
        StreamError,    // the stream failed (`detail` says how)
        Unreadable,     // it negotiated a format that cannot be read
        ConnectionLost, // the daemon went or refused the connection
        Stalled,        // no frame within the stall limit
    };
    enum class Wait { Frame, Stopped, Ended };

    static std::unique_ptr<Session> open(const std::string &target, const Settings &settings,
                                         const std::function<std::optional<int>()> &remoteFd, std::string &error);
    ~Session();

    // Runs on the delivery thread. Gives back the frame held since the last call, then waits for
    // the newest one and holds it; Ended when the run ended (see end()).
    Wait waitForNewest(const std::stop_token &stop);
    // Runs on the delivery thread: the held frame, as negotiated, and the turn it needs.
    const CameraFrame *held() const { return held_ ? &heldFrame_ : nullptr; }
    FrameTurn turn() const { return heldTurn_; }
    // Runs on the delivery thread: gives the held frame back to PipeWire.
    void giveBack();

    // Runs on the delivery thread, after Ended: why, with the detail for StreamError, and
    // whether any frame had come.
    End end() const;
    std::string detail() const;
    bool hadFrames() const;
    bool throughDescriptor() const { return connection_->throughDescriptor(); }
    std::string description() const;

    // Runs on the delivery thread: what the node offers, once it has answered, handed out once.
    bool takeNodeNews(std::vector<PipeWireControl> &controls,
                      std::vector<OfferedCameraMode> &modes);

    // Any thread: sets the node's controls.
    bool setControls(const std::vector<std::pair<PipeWireControl, double>> &values,
                     std::string &error);

private:
    Session() = default;

    // All run on the loop's thread.
    void endWith(End end, std::string detail = {});
    void onGlobal(std::uint32_t id, std::uint32_t permissions, const char *type,
                  const spa_dict *props);
    void onGlobalRemoved(std::uint32_t id);
    void onDone(std::uint32_t id, int seq);
    void onError(std::uint32_t id, int res, const char *message);
    void onNodeInfo(const pw_node_info *info);
    void onNodeParam(std::uint32_t id, const spa_pod *param);
    void connectStream();
    void onStreamState(pw_stream_state state, const char *error);
    void onStreamFormat(const spa_pod *param);
    void onProcess();
    void onRemoveBuffer(pw_buffer *buffer);
    bool damaged(const pw_buffer *buffer) const;
    // The frame a buffer holds, as negotiated; false when it does not hold one.
    bool frameOf(const pw_buffer *buffer, CameraFrame &frame) const;

    static const pw_registry_events kRegistryEvents;
    static const pw_core_events kCoreEvents;
    static const pw_node_events kNodeEvents;
    static const pw_stream_events kStreamEvents;

    std::unique_ptr<PipeWireConnection> connection_;
    std::string target_;
    cv::Size askedSize_;
    double askedRate_ = 30.0;

    pw_registry *registry_ = nullptr;
    spa_hook registryListener_{};
    spa_hook coreListener_{};
    int listedSeq_ = -1; // the round trip after the registry's first listing

    std::uint32_t nodeId_ = SPA_ID_INVALID;
    bool writable_ = false; // we may set the node's params
    std::string description_;
    pw_node *node_ = nullptr;
    spa_hook nodeListener_{};
    int enumeratedSeq_ = -1; // the round trip after asking for its formats and controls
    std::vector<OfferedCameraMode> modes_;
    std::vector<PipeWireControl> controls_;
    bool nodeNews_ = false;     // the node answered and takeNodeNews() has not told yet
    bool controlsSent_ = false; // setControls() has asked the node to change

    pw_stream *stream_ = nullptr;
    spa_hook streamListener_{};
    int unlinkedSeq_ = -1; // the round trip after it was unlinked, to see if the node went
    CameraFrame format_;   // the negotiated format: planes unset
    bool negotiated_ = false;
    FrameTurn turn_ = FrameTurn::none;
    double frameRate_ = 0.0;

    pw_buffer *newest_ = nullptr;   // dequeued, the newest, not taken yet
    pw_buffer *held_ = nullptr;     // taken by the delivery thread, until given back
    pw_buffer *removing_ = nullptr; // being taken away by PipeWire (a new format)
    // The held buffer's frame and the turn it needs, as taken: the delivery thread's copies.
    CameraFrame heldFrame_;
    FrameTurn heldTurn_ = FrameTurn::none;
    bool frames_ = false; // some frame came
    Clock::time_point lastFrame_;

    End end_ = End::None;
    std::string detail_;
};

const pw_registry_events PipeWireCameraSource::Session::kRegistryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global = [](void *data, std::uint32_t id, std::uint32_t permissions, const char *type,
                       std::uint32_t, const spa_dict *props) {
        static_cast<Session *>(data)->onGlobal(id, permissions, type, props);
    };
    events.global_remove = [](void *data, std::uint32_t id) {
        static_cast<Session *>(data)->onGlobalRemoved(id);
    };
    return events;
}();

const pw_core_events PipeWireCameraSource::Session::kCoreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = [](void *data, std::uint32_t id, int seq) {
        static_cast<Session *>(data)->onDone(id, seq);
    };
    events.error = [](void *data, std::uint32_t id, int, int res, const char *message) {
        static_cast<Session *>(data)->onError(id, res, message);
    };
    return events;
}();

const pw_node_events PipeWireCameraSource::Session::kNodeEvents = [] {
    pw_node_events events{};
    events.version = PW_VERSION_NODE_EVENTS;
    events.info = [](void *data, const pw_node_info *info) {
        static_cast<Session *>(data)->onNodeInfo(info);
    };
    events.param = [](void *data, int, std::uint32_t id, std::uint32_t, std::uint32_t,
                      const spa_pod *param) {
        static_cast<Session *>(data)->onNodeParam(id, param);
    };
    return events;
}();

const pw_stream_events PipeWireCameraSource::Session::kStreamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = [](void *data, pw_stream_state, pw_stream_state state,
                              const char *error) {
        static_cast<Session *>(data)->onStreamState(state, error);
    };
    events.param_changed = [](void *data, std::uint32_t id, const spa_pod *param) {
        if (id == SPA_PARAM_Format)
            static_cast<Session *>(data)->onStreamFormat(param);
    };
    events.remove_buffer = [](void *data, pw_buffer *buffer) {
        static_cast<Session *>(data)->onRemoveBuffer(buffer);
    };
    events.process = [](void *data) {
        static_cast<Session *>(data)->onProcess();
    };
    return events;
}();

std::unique_ptr<PipeWireCameraSource::Session>
PipeWireCameraSource::Session::open(const std::string &target, const Settings &settings,
                                    const std::function<std::optional<int>()> &remoteFd, std::string &error)
{
    std::unique_ptr<Session> session(new Session);
    session->target_ = target;
    session->askedSize_ = settings.frameSize;
    session->askedRate_ = settings.frameRate;
    session->connection_ = PipeWireConnection::open(remoteFd, "nocterra-camera", error);
    if (!session->connection_)
        return nullptr;
    PipeWireConnection::Lock lock(*session->connection_);
    pw_core *core = session->connection_->core();
    pw_core_add_listener(core, &session->coreListener_, &kCoreEvents, session.get());
    session->registry_ = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    if (!session->registry_) {
        error = std::string("cannot list PipeWire's objects: ") + std::strerror(errno);
        return nullptr;
    }
    pw_registry_add_listener(session->registry_, &session->registryListener_, &kRegistryEvents,
                             session.get());
    // Done once the daemon has listed every object there is now.
    session->listedSeq_ = pw_core_sync(core, PW_ID_CORE, 0);
    session->lastFrame_ = Clock::now();
    return session;
}

PipeWireCameraSource::Session::~Session()
{
    if (!connection_)
        return;
    {
        PipeWireConnection::Lock lock(*connection_);
        newest_ = held_ = removing_ = nullptr; // no one takes frames any more
        if (stream_) {
            spa_hook_remove(&streamListener_);
            pw_stream_destroy(stream_); // its buffers, the held ones too, go with it
        }
        if (node_) {
            spa_hook_remove(&nodeListener_);
            pw_proxy_destroy(reinterpret_cast<pw_proxy *>(node_));
        }
        if (registry_) {
            spa_hook_remove(&registryListener_);
            pw_proxy_destroy(reinterpret_cast<pw_proxy *>(registry_));
        }
        spa_hook_remove(&coreListener_);
    }
    connection_.reset();
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::endWith(End end, std::string detail)
{
    if (end_ != End::None)
        return; // the first reason stands
    end_ = end;
    detail_ = std::move(detail);
    connection_->signal();
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onGlobal(std::uint32_t id, std::uint32_t permissions,
                                             const char *type, const spa_dict *props)
{
    if (nodeId_ != SPA_ID_INVALID || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 ||
        property(props, PW_KEY_MEDIA_CLASS) != "Video/Source" ||
        property(props, PW_KEY_NODE_NAME) != target_)
        return;
    nodeId_ = id;
    writable_ = (permissions & PW_PERM_W) != 0;
    description_ = describedNode(props);
    // Its formats and controls, and the rotation among its properties (which the registry's
    // listing leaves out), before the stream asks for a mode.
    node_ = static_cast<pw_node *>(
        pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
    if (node_) {
        pw_node_add_listener(node_, &nodeListener_, &kNodeEvents, this);
        pw_node_enum_params(node_, 0, SPA_PARAM_EnumFormat, 0, UINT32_MAX, nullptr);
        pw_node_enum_params(node_, 0, SPA_PARAM_PropInfo, 0, UINT32_MAX, nullptr);
    }
    enumeratedSeq_ = pw_core_sync(connection_->core(), PW_ID_CORE, 0);
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onGlobalRemoved(std::uint32_t id)
{
    if (id == nodeId_)
        endWith(End::WentAway);
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onDone(std::uint32_t id, int seq)
{
    if (id != PW_ID_CORE)
        return;
    if (seq == listedSeq_) {
        if (nodeId_ == SPA_ID_INVALID)
            endWith(End::NotThere);
    } else if (seq == enumeratedSeq_) {
        nodeNews_ = true;
        if (end_ == End::None)
            connectStream();
    } else if (seq == unlinkedSeq_) {
        // Anything the daemon said before has come: a node that went has been reported.
        endWith(End::Closed);
    }
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onError(std::uint32_t id, int res, const char *message)
{
    const std::string text = message && *message ? message : spa_strerror(res);
    if (id == PW_ID_CORE) {
        endWith(End::ConnectionLost, text);
    } else if (node_ && id == pw_proxy_get_id(reinterpret_cast<pw_proxy *>(node_)) &&
               controlsSent_) {
        // A refused set_param: the camera streams on; its controls do not change. (A node
        // without some kind of params answers their enumeration with an error too.)
        qWarning().noquote() << QString::fromStdString("cannot set controls of camera " + target_ +
                                                       ": " + text);
    }
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onNodeInfo(const pw_node_info *info)
{
    if (!info || !(info->change_mask & PW_NODE_CHANGE_MASK_PROPS))
        return;
    const std::string rotation = property(info->props, "api.libcamera.rotation");
    char *end = nullptr;
    const long degrees = std::strtol(rotation.c_str(), &end, 10);
    turn_ = !rotation.empty() && end && *end == '\0' ? uprightTurnForSensorRotation(int(degrees))
                                                     : FrameTurn::none;
    const std::string described = describedNode(info->props);
    if (!described.empty())
        description_ = described;
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onNodeParam(std::uint32_t id, const spa_pod *param)
{
    if (!param)
        return;
    if (id == SPA_PARAM_EnumFormat) {
        std::vector<OfferedCameraMode> modes = offeredModes(param);
        modes_.insert(modes_.end(), modes.begin(), modes.end());
    } else if (id == SPA_PARAM_PropInfo) {
        if (std::optional<PipeWireControl> control = controlOf(param))
            controls_.push_back(std::move(*control));
    }
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::connectStream()
{
    pw_properties *props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                             "Capture", PW_KEY_MEDIA_ROLE, "Camera",
                                             PW_KEY_TARGET_OBJECT, target_.c_str(), nullptr);
    stream_ = pw_stream_new(connection_->core(), "Nocterra camera", props);
    if (!stream_) {
        endWith(End::StreamError, std::string("cannot make a stream: ") + std::strerror(errno));
        return;
    }
    pw_stream_add_listener(stream_, &streamListener_, &kStreamEvents, this);

    std::uint8_t buffer[4096];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const std::optional<CameraMode> chosen = chooseCameraMode(modes_, askedSize_, askedRate_);
    std::vector<const spa_pod *> params = formatParams(builder, chosen, askedSize_, askedRate_);
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                       PW_STREAM_FLAG_DONT_RECONNECT);
    const int result = pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY, flags,
                                         params.data(), std::uint32_t(params.size()));
    if (result < 0)
        endWith(End::StreamError, spa_strerror(result));
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onStreamState(pw_stream_state state, const char *error)
{
    switch (state) {
    case PW_STREAM_STATE_ERROR:
        endWith(End::StreamError, error && *error ? error : "the stream failed");
        break;
    case PW_STREAM_STATE_UNCONNECTED:
        // Unlinked: the session manager found nothing to link to, or the node is going away.
        // What the daemon said before comes first, so a round trip tells which.
        if (unlinkedSeq_ < 0 && end_ == End::None)
            unlinkedSeq_ = pw_core_sync(connection_->core(), PW_ID_CORE, 0);
        break;
    case PW_STREAM_STATE_CONNECTING:
    case PW_STREAM_STATE_PAUSED:
    case PW_STREAM_STATE_STREAMING:
        break;
    }
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onStreamFormat(const spa_pod *param)
{
    negotiated_ = false;
    if (!param)
        return;
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video) {
        endWith(End::Unreadable, "not video");
        return;
    }
    CameraFrame format;
    spa_rectangle size{};
    spa_fraction rate{};
    if (mediaSubtype == SPA_MEDIA_SUBTYPE_mjpg) {
        spa_video_info_mjpg info{};
        if (spa_format_video_mjpg_parse(param, &info) < 0) {
            endWith(End::Unreadable, "an unreadable JPEG format");
            return;
        }
        format.format = CameraPixelFormat::MJPEG;
        size = info.size;
        rate = info.framerate.num > 0 ? info.framerate : info.max_framerate;
    } else if (mediaSubtype == SPA_MEDIA_SUBTYPE_raw) {
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0) {
            endWith(End::Unreadable, "an unreadable raw format");
            return;
        }
        const std::optional<CameraPixelFormat> ours = fromPipeWire(info.format);
        if (!ours) {
            endWith(End::Unreadable,
                    std::string("video format ") +
                        spa_debug_type_find_short_name(spa_type_video_format, info.format));
            return;
        }
        format.format = *ours;
        colourOf(info, format);
        size = info.size;
        rate = info.framerate.num > 0 ? info.framerate : info.max_framerate;
    } else {
        endWith(End::Unreadable, "a compressed format other than JPEG");
        return;
    }
    format.size = cv::Size(int(size.width), int(size.height));
    if (format.size.empty()) {
        endWith(End::Unreadable, "frames without pixels");
        return;
    }
    format_ = format;
    frameRate_ = framesPerSecond(rate);
    negotiated_ = true;

    // Memory we can read: PipeWire maps it for us. JPEG frames vary in size: their buffers are
    // asked to hold a whole frame of two bytes a pixel, so that a frame larger than the first
    // still fits where the camera sizes its buffers by the first (GStreamer's PipeWire sink
    // does). A camera that states its own size keeps it.
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[2];
    spa_pod_frame frame;
    spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    spa_pod_builder_add(&builder, SPA_PARAM_BUFFERS_buffers,
                        SPA_POD_CHOICE_RANGE_Int(kBuffers, kFewestBuffers, kMostBuffers),
                        SPA_PARAM_BUFFERS_dataType,
                        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd)),
                        0);
    if (format.format == CameraPixelFormat::MJPEG) {
        const auto room = std::int32_t(std::min<std::int64_t>(
            std::int64_t(format.size.area()) * 2, std::numeric_limits<std::int32_t>::max()));
        spa_pod_builder_add(
            &builder, SPA_PARAM_BUFFERS_size,
            SPA_POD_CHOICE_RANGE_Int(room, 1, std::numeric_limits<std::int32_t>::max()), 0);
    }
    params[0] = static_cast<const spa_pod *>(spa_pod_builder_pop(&builder, &frame));
    params[1] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    pw_stream_update_params(stream_, params, 2);
}

// Runs on the loop's thread.
bool PipeWireCameraSource::Session::damaged(const pw_buffer *buffer) const
{
    const spa_buffer *b = buffer->buffer;
    if (b->n_datas == 0 || !b->datas[0].chunk)
        return true;
    if (b->datas[0].chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)
        return true;
    const auto *header = static_cast<const spa_meta_header *>(
        spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header)));
    return header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED);
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onProcess()
{
    bool came = false;
    while (pw_buffer *buffer = pw_stream_dequeue_buffer(stream_)) {
        if (damaged(buffer)) {
            pw_stream_queue_buffer(stream_, buffer);
            continue;
        }
        // The newest only: the one before goes back unconverted.
        if (newest_)
            pw_stream_queue_buffer(stream_, newest_);
        newest_ = buffer;
        came = true;
    }
    if (came)
        connection_->signal();
}

// Runs on the loop's thread.
void PipeWireCameraSource::Session::onRemoveBuffer(pw_buffer *buffer)
{
    // A new format takes the buffers away: a held one waits until the delivery thread is done
    // with it, which then leaves it to go.
    removing_ = buffer;
    while (buffer == held_)
        pw_thread_loop_wait(connection_->loop());
    removing_ = nullptr;
    if (buffer == newest_)
        newest_ = nullptr;
}

// Runs on the delivery thread, with the loop's lock held.
bool PipeWireCameraSource::Session::frameOf(const pw_buffer *buffer, CameraFrame &frame) const
{
    const spa_buffer *b = buffer->buffer;
    const int planes = CameraFrame::planeCount(format_.format);
    const auto bytesOf = [](const spa_data &data, const std::uint8_t *&start, std::size_t &size) {
        if (!data.data || !data.chunk || data.chunk->offset > data.maxsize)
            return false;
        start = static_cast<const std::uint8_t *>(data.data) + data.chunk->offset;
        size = std::min<std::size_t>(data.chunk->size, data.maxsize - data.chunk->offset);
        return true;
    };
    if (int(b->n_datas) >= planes && planes > 1) {
        // A plane in each data, as multi-planar producers give them.
        frame = format_;
        for (int i = 0; i < planes; ++i) {
            const spa_data &data = b->datas[i];
            CameraFrame::Plane &plane = frame.planes[std::size_t(i)];
            if (!bytesOf(data, plane.data, plane.bytes))
                return false;
            plane.stride = data.chunk->stride > 0
                               ? data.chunk->stride
                               : CameraFrame::defaultStride(format_.format, i, format_.size.width);
        }
        return frame.fits();
    }
    const std::uint8_t *start = nullptr;
    std::size_t size = 0;
    if (b->n_datas < 1 || !bytesOf(b->datas[0], start, size))
        return false;
    const std::optional<CameraFrame> laidOut = CameraFrame::inOneBuffer(
        format_.format, format_.size, start, size, std::max(b->datas[0].chunk->stride, 0));
    if (!laidOut)
        return false;
    frame = *laidOut;
    frame.matrix = format_.matrix;
    frame.fullRange = format_.fullRange;
    return true;
}

// Runs on the delivery thread.
PipeWireCameraSource::Session::Wait
PipeWireCameraSource::Session::waitForNewest(const std::stop_token &stop)
{
    giveBack();
    PipeWireConnection::Lock lock(*connection_);
    for (;;) {
        if (end_ == End::None && !connection_->failure().empty())
            endWith(End::ConnectionLost, connection_->failure());
        if (end_ != End::None)
            return Wait::Ended;
        while (newest_ && negotiated_) {
            pw_buffer *buffer = std::exchange(newest_, nullptr);
            if (frameOf(buffer, heldFrame_)) {
                held_ = buffer;
                heldTurn_ = turn_;
                frames_ = true;
                lastFrame_ = Clock::now();
                return Wait::Frame;
            }
            pw_stream_queue_buffer(stream_, buffer); // too small for its format: passed over
        }
        if (stop.stop_requested())
            return Wait::Stopped;
        const double periodMs = frameRate_ > 0.0 ? 1000.0 / frameRate_ : 0.0;
        const Milliseconds limit = std::max(kStallLimit, Milliseconds(std::lround(3.0 * periodMs)));
        const auto left = std::chrono::ceil<Milliseconds>(lastFrame_ + limit - Clock::now());
        if (left <= Milliseconds(0)) {
            endWith(End::Stalled);
            return Wait::Ended;
        }
        connection_->wait(std::min(left, kPollInterval));
    }
}

// Runs on the delivery thread.
void PipeWireCameraSource::Session::giveBack()
{
    PipeWireConnection::Lock lock(*connection_);
    if (!held_)
        return;
    pw_buffer *buffer = std::exchange(held_, nullptr);
    if (buffer == removing_)
        connection_->signal(); // its removal waits for this
    else
        pw_stream_queue_buffer(stream_, buffer);
}

PipeWireCameraSource::Session::End PipeWireCameraSource::Session::end() const
{
    PipeWireConnection::Lock lock(*connection_);
    return end_;
}

std::string PipeWireCameraSource::Session::detail() const
{
    PipeWireConnection::Lock lock(*connection_);
    return detail_;
}

bool PipeWireCameraSource::Session::hadFrames() const
{
    PipeWireConnection::Lock lock(*connection_);
    return frames_;
}

std::string PipeWireCameraSource::Session::description() const
{
    PipeWireConnection::Lock lock(*connection_);
    return description_;
}

bool PipeWireCameraSource::Session::takeNodeNews(std::vector<PipeWireControl> &controls,
                                                 std::vector<OfferedCameraMode> &modes)
{
    PipeWireConnection::Lock lock(*connection_);
    if (!std::exchange(nodeNews_, false))
        return false;
    controls = controls_;
    modes = modes_;
    return true;
}

bool PipeWireCameraSource::Session::setControls(
    const std::vector<std::pair<PipeWireControl, double>> &values, std::string &error)
{
    PipeWireConnection::Lock lock(*connection_);
    if (!node_) {
        error = "its node cannot be reached";
        return false;
    }
    if (!writable_) {
        error = "this app may not change its controls";
        return false;
    }
    std::uint8_t buffer[2048];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_pod_frame frame;
    spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
    for (const auto &[control, value] : values) {
        spa_pod_builder_prop(&builder, control.id, 0);
        switch (control.type) {
        case PipeWireControl::Type::Int:
            spa_pod_builder_int(&builder, std::int32_t(std::lround(value)));
            break;
        case PipeWireControl::Type::Float:
            spa_pod_builder_float(&builder, float(value));
            break;
        case PipeWireControl::Type::Bool:
            spa_pod_builder_bool(&builder, value != 0.0);
            break;
        }
    }
    const auto *props = static_cast<const spa_pod *>(spa_pod_builder_pop(&builder, &frame));
    const int result = pw_node_set_param(node_, SPA_PARAM_Props, 0, props);
    controlsSent_ = true;
    if (result < 0) {
        error = spa_strerror(result);
        return false;
    }
    return true;
}

PipeWireCameraSource::PipeWireCameraSource(std::vector<std::string> nodes,
                                           std::function<std::optional<int>()> remoteFd)
    : nodes_(std::move(nodes)), remoteFd_(std::move(remoteFd)),
      current_(nodes_.empty() ? std::string() : nodes_.front())
{
}

PipeWireCameraSource::~PipeWireCameraSource()
{
    stop();
}

std::string PipeWireCameraSource::name() const
{
    std::lock_guard lock(stateMutex_);
    return current_;
}

std::string PipeWireCameraSource::model() const
{
    {
        std::lock_guard lock(sessionMutex_);
        if (session_) {
            std::string description = session_->description();
            if (!description.empty())
                return description;
        }
    }
    return name();
}

std::string PipeWireCameraSource::failure() const
{
    std::lock_guard lock(stateMutex_);
    return failure_;
}

std::unique_ptr<CaptureDevice> PipeWireCameraSource::makeCaptureDevice(const std::string &ledRoot)
{
    PipeWireCaptureDevice::Node &node = *this;
    return std::make_unique<PipeWireCaptureDevice>(node, ledRoot);
}

std::optional<ThreadedCameraSource::Stream> PipeWireCameraSource::open(const Settings &settings)
{
    if (nodes_.empty()) {
        qWarning().noquote() << "cannot open camera: no camera node given";
        std::lock_guard lock(stateMutex_);
        failure_ = sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource", "No camera was given."));
        return std::nullopt;
    }
    const std::string node =
        settings.position == Position::Front && nodes_.size() > 1 ? nodes_[1] : nodes_[0];
    {
        std::lock_guard lock(stateMutex_);
        if (node != current_) {
            std::lock_guard nodeLock(nodeMutex_);
            controls_.reset();
            modes_.clear();
        }
        current_ = node;
        failure_.clear();
    }
    std::string error;
    std::unique_ptr<Session> session = Session::open(node, settings, remoteFd_, error);
    if (!session) {
        logFailure("open", "camera " + node, error);
        std::lock_guard lock(stateMutex_);
        failure_ =
            error == PipeWireConnection::kNotAllowed
                ? sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                             "Nocterra may not use the camera. You can "
                                             "allow it in your system's privacy settings."))
                : sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                             "The camera service (PipeWire) cannot be reached."));
        return std::nullopt;
    }
    {
        std::lock_guard lock(sessionMutex_);
        session_ = std::move(session);
    }
    lastConverted_ = std::chrono::steady_clock::now();
    unconvertible_.clear();
    conversionLogged_ = false;
    return Stream{Pacing::Device, settings.frameRate};
}

ThreadedCameraSource::ReadResult PipeWireCameraSource::read(std::int64_t, cv::Mat &bgra,
                                                            const std::stop_token &stop)
{
    return next(bgra, nullptr, stop);
}

ThreadedCameraSource::ReadResult PipeWireCameraSource::readPlanar(std::int64_t, cv::Mat &bgra,
                                                                  const YuvFrame *&planar,
                                                                  const std::stop_token &stop)
{
    planar = nullptr;
    return next(bgra, &planar, stop);
}

ThreadedCameraSource::ReadResult PipeWireCameraSource::next(cv::Mat &bgra, const YuvFrame **planar,
                                                            const std::stop_token &stop)
{
    for (;;) {
        const Session::Wait wait = session_->waitForNewest(stop);
        takeNodeNews();
        if (wait == Session::Wait::Stopped)
            return ReadResult::Stopped;
        if (wait == Session::Wait::Ended) {
            const std::string description = session_->description();
            const std::string camera = description.empty() ? name() : description;
            const std::string detail = session_->detail();
            switch (session_->end()) {
            case Session::End::NotThere:
                return fail("no such camera",
                            session_->throughDescriptor()
                                ? sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                                             "The camera %1 is not there, or "
                                                             "access to it was not granted."),
                                           camera)
                                : sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                                             "The camera %1 is not there."),
                                           camera));
            case Session::End::WentAway:
                return fail(
                    "the camera went away",
                    sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource", "The camera %1 went away."),
                             camera));
            case Session::End::Closed:
                return fail(session_->hadFrames() ? "its stream was closed"
                                                  : "its stream was closed before any frame came",
                            sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                                       "The camera %1 was closed by the system."),
                                     camera));
            case Session::End::StreamError:
                return fail(detail,
                            sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                                       "The camera %1 cannot be used (%2)."),
                                     camera, detail));
            case Session::End::Unreadable:
                return fail("its frames come in a format that cannot be read (" + detail + ")",
                            sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                                       "The camera %1 sends pictures in a format "
                                                       "this app cannot read."),
                                     camera));
            case Session::End::ConnectionLost:
                return fail("the connection to PipeWire broke (" + detail + ")",
                            sentence(QT_TRANSLATE_NOOP(
                                "PipeWireCameraSource",
                                "The connection to the camera service (PipeWire) was lost.")));
            case Session::End::Stalled:
            case Session::End::None:
                break;
            }
            return session_->hadFrames()
                       ? fail("the camera stopped delivering frames",
                              sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                                         "The camera %1 stopped delivering "
                                                         "pictures."),
                                       camera))
                       : fail("no frame arrives (the camera may be in use)",
                              sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                                         "The camera %1 gives no pictures."),
                                       camera));
        }

        const CameraFrame &frame = *session_->held();
        const FrameTurn turn = session_->turn();
        if (planar && frame.format == CameraPixelFormat::I420 && turn == FrameTurn::none &&
            frame.size.width % 2 == 0 && frame.size.height % 2 == 0) {
            // Held until the next read: the planes are the camera's own memory.
            planarFrame_ = frame;
            planar_.y = planarFrame_.planes[0].data;
            planar_.u = planarFrame_.planes[1].data;
            planar_.v = planarFrame_.planes[2].data;
            planar_.yStride = planarFrame_.planes[0].stride;
            planar_.uStride = planarFrame_.planes[1].stride;
            planar_.vStride = planarFrame_.planes[2].stride;
            planar_.size = planarFrame_.size;
            planar_.weights = YuvWeights::of(planarFrame_.matrix, planarFrame_.fullRange);
            planar_.toBgra = [this](cv::Mat &out) {
                std::string ignored; // the same frame converted before it was handed out
                converter_.toBgra(planarFrame_, FrameTurn::none, out, ignored);
            };
            *planar = &planar_;
            lastConverted_ = std::chrono::steady_clock::now();
            return ReadResult::Frame;
        }
        std::string error;
        const bool converted = converter_.toBgra(frame, turn, bgra, error);
        session_->giveBack();
        if (converted) {
            lastConverted_ = std::chrono::steady_clock::now();
            return ReadResult::Frame;
        }
        // Skipped, said once a run; a camera none of whose frames convert has stopped.
        if (!conversionLogged_) {
            conversionLogged_ = true;
            logFailure("convert", "a frame of camera " + name(), error);
        }
        unconvertible_ = error;
        if (std::chrono::steady_clock::now() - lastConverted_ > kStallLimit) {
            const std::string description = session_->description();
            return fail("its frames cannot be converted (" + unconvertible_ + ")",
                        sentence(QT_TRANSLATE_NOOP("PipeWireCameraSource",
                                                   "The camera %1 sends pictures this app "
                                                   "cannot read."),
                                 description.empty() ? name() : description));
        }
    }
}

ThreadedCameraSource::ReadResult PipeWireCameraSource::fail(const std::string &reason,
                                                            const std::string &sentence)
{
    logFailure("read", "camera " + name(), reason);
    std::lock_guard lock(stateMutex_);
    failure_ = sentence;
    return ReadResult::Failed;
}

void PipeWireCameraSource::takeNodeNews()
{
    std::vector<PipeWireControl> controls;
    std::vector<OfferedCameraMode> modes;
    if (!session_->takeNodeNews(controls, modes))
        return;
    {
        std::lock_guard lock(nodeMutex_);
        controls_ = std::move(controls);
        modes_ = std::move(modes);
    }
    std::lock_guard lock(handlerMutex_);
    if (controlsKnown_)
        controlsKnown_();
}

void PipeWireCameraSource::close()
{
    std::lock_guard lock(sessionMutex_);
    session_.reset();
}

std::optional<std::vector<PipeWireControl>> PipeWireCameraSource::controls() const
{
    std::lock_guard lock(nodeMutex_);
    return controls_;
}

bool PipeWireCameraSource::offersFrameSize(cv::Size size) const
{
    std::lock_guard lock(nodeMutex_);
    return std::any_of(modes_.begin(), modes_.end(),
                       [&](const OfferedCameraMode &mode) { return mode.offers(size); });
}

bool PipeWireCameraSource::setControls(
    const std::vector<std::pair<PipeWireControl, double>> &values, std::string &error)
{
    std::lock_guard lock(sessionMutex_);
    if (!session_)
        return true; // nothing runs: the device applies its settings when the camera starts
    return session_->setControls(values, error);
}

void PipeWireCameraSource::setControlsKnownHandler(std::function<void()> handler)
{
    std::lock_guard lock(handlerMutex_);
    controlsKnown_ = std::move(handler);
}
