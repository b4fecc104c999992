/*
 * Keeps a current list of the cameras a PipeWire daemon serves by watching its registry over a
 * connection of its own. Each matching node or device that the registry announces is bound, and
 * its full properties arrive through an info event; a node then enters the list and, after
 * start-up, is reported to the change handler. Start-up waits for two round trips to the daemon,
 * one for the listing and one for the properties. The loop's thread works on the objects and
 * publishes the result under a separate mutex, from which callers read.
 */
#include "capture/pipewire_camera_list.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include <pipewire/pipewire.h>

#include "capture/pipewire_connection.h"

namespace {

std::string valueOf(const PipeWireCameraList::Properties &properties, const char *key)
{
    const auto found = properties.find(key);
    return found == properties.end() ? std::string() : found->second;
}

// Merges rather than replaces: a key that comes again takes the new value, and keys absent from
// `dict` keep the value they had from the listing.
void addProperties(PipeWireCameraList::Properties &properties, const spa_dict *dict)
{
    if (!dict)
        return;
    const spa_dict_item *item;
    spa_dict_for_each(item, dict)
    {
        // A std::string cannot be made from a null pointer, so incomplete items are passed over.
        if (item->key && item->value)
            properties[item->key] = item->value;
    }
}

// The rank of a camera's location in the list: back, not said, front.
int rankOf(const std::optional<CameraSource::Position> &location)
{
    if (!location)
        return 1;
    return *location == CameraSource::Position::Back ? 0 : 2;
}

} // namespace

// Everything but the connection and the published list is guarded by the connection's loop lock;
// the listeners run on the loop's thread.
class PipeWireCameraList::Impl {
public:
    ~Impl();

    // False when there is no connection or no registry. A daemon that answers too late still gives
    // true, since its cameras can arrive afterwards.
    bool connect(const std::function<std::optional<int>()> &remoteFd, std::chrono::milliseconds timeout);
    std::vector<CameraInfo> cameras() const;

    ChangeHandler onChange;

private:
    // A Video/Source node, or a device, as listed, with the proxy that gets its properties.
    struct Object {
        std::uint32_t id = 0;
        bool isNode = false;
        Properties properties;
        pw_proxy *proxy = nullptr;
        spa_hook listener{};
        bool known = false; // its properties came
        // The node and device listeners get the Object as their data, so this is their way back to
        // the list.
        Impl *owner = nullptr;
    };

    // All run on the loop's thread.
    void onGlobal(std::uint32_t id, const char *type, const spa_dict *props);
    void onGlobalRemoved(std::uint32_t id);
    void onDone(int seq);
    void onInfo(Object &object, const spa_dict *props);
    CameraInfo cameraOf(const Object &node) const;
    void publish();

    // PipeWire keeps a pointer to a listener's event table instead of copying it, so these tables
    // are static and outlive every hook.
    static const pw_registry_events kRegistryEvents;
    static const pw_core_events kCoreEvents;
    static const pw_node_events kNodeEvents;
    static const pw_device_events kDeviceEvents;

    std::unique_ptr<PipeWireConnection> connection_;
    pw_registry *registry_ = nullptr;
    spa_hook registryListener_{};
    spa_hook coreListener_{};
    // The nodes and devices in the daemon's order. Pointers, so that listeners keep their data.
    std::vector<std::unique_ptr<Object>> objects_;
    int listedSeq_ = -1;     // the round trip after the registry's first listing
    int answeredSeq_ = -1;   // the one after that, when the listed objects' properties have come
    bool listed_ = false;    // the first listing is complete
    bool reporting_ = false; // changes go to the handler

    mutable std::mutex camerasMutex_; // guards cameras_
    std::vector<CameraInfo> cameras_; // in the daemon's order
};

const pw_registry_events PipeWireCameraList::Impl::kRegistryEvents = [] {
    // Zeroed first: an event whose callback stays null is skipped.
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global = [](void *data, std::uint32_t id, std::uint32_t, const char *type, std::uint32_t,
                       const spa_dict *props) {
        static_cast<Impl *>(data)->onGlobal(id, type, props);
    };
    events.global_remove = [](void *data, std::uint32_t id) {
        static_cast<Impl *>(data)->onGlobalRemoved(id);
    };
    return events;
}();

const pw_core_events PipeWireCameraList::Impl::kCoreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = [](void *data, std::uint32_t id, int seq) {
        // Only answers for the core belong to the round trips that onDone() compares.
        if (id == PW_ID_CORE)
            static_cast<Impl *>(data)->onDone(seq);
    };
    return events;
}();

const pw_node_events PipeWireCameraList::Impl::kNodeEvents = [] {
    pw_node_events events{};
    events.version = PW_VERSION_NODE_EVENTS;
    events.info = [](void *data, const pw_node_info *info) {
        auto *object = static_cast<Object *>(data);
        // An info event can report other changes alone. Without this test such an event would mark
        // the object as known before its properties had come.
        if (info && (info->change_mask & PW_NODE_CHANGE_MASK_PROPS))
            object->owner->onInfo(*object, info->props);
    };
    return events;
}();

const pw_device_events PipeWireCameraList::Impl::kDeviceEvents = [] {
    pw_device_events events{};
    events.version = PW_VERSION_DEVICE_EVENTS;
    events.info = [](void *data, const pw_device_info *info) {
        auto *object = static_cast<Object *>(data);
        if (info && (info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS))
            object->owner->onInfo(*object, info->props);
    };
    return events;
}();

PipeWireCameraList::Impl::~Impl()
{
    // Without a connection no listener was added and nothing was bound.
    if (!connection_)
        return;
    {
        // The lock keeps the loop's thread out of the listeners while their hooks and data are
        // taken down.
        PipeWireConnection::Lock lock(*connection_);
        for (const std::unique_ptr<Object> &object : objects_) {
            if (object->proxy) {
                // The hook lives inside the Object, so it has to be unlinked before clear() frees
                // that memory.
                spa_hook_remove(&object->listener);
                pw_proxy_destroy(object->proxy);
            }
        }
        objects_.clear();
        if (registry_) {
            spa_hook_remove(&registryListener_);
            pw_proxy_destroy(reinterpret_cast<pw_proxy *>(registry_));
        }
        spa_hook_remove(&coreListener_);
    }
    // Outside the block above, because the Lock refers to the connection and must be released
    // before the connection is destroyed.
    connection_.reset();
}

bool PipeWireCameraList::Impl::connect(const std::function<std::optional<int>()> &remoteFd,
                                       std::chrono::milliseconds timeout)
{
    std::string error;
    connection_ = PipeWireConnection::open(remoteFd, "nocterra-cameras", error);
    if (!connection_) {
        qWarning().noquote() << QString::fromStdString("cannot list PipeWire cameras: " + error);
        return false;
    }
    // Held from here on, so that no answer is handled before listedSeq_ has its value; onDone()
    // would not recognise it otherwise.
    PipeWireConnection::Lock lock(*connection_);
    pw_core_add_listener(connection_->core(), &coreListener_, &kCoreEvents, this);
    registry_ = pw_core_get_registry(connection_->core(), PW_VERSION_REGISTRY, 0);
    // The connection stays set on this path, so the destructor still removes the core listener
    // added above.
    if (!registry_) {
        qWarning().noquote() << "cannot list PipeWire cameras: cannot list PipeWire's objects";
        return false;
    }
    pw_registry_add_listener(registry_, &registryListener_, &kRegistryEvents, this);
    listedSeq_ = pw_core_sync(connection_->core(), PW_ID_CORE, 0);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Tested anew after each wake, as a wake does not by itself mean that the listing is complete.
    while (!listed_ && connection_->failure().empty()) {
        // Rounded up so that a remainder such as 0.4 ms waits 1 ms more instead of counting as 0
        // and ending the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0)) {
            qWarning().noquote() << "cannot list PipeWire cameras: PipeWire does not answer";
            break;
        }
        connection_->wait(left);
    }
    if (!connection_->failure().empty())
        qWarning().noquote() << QString::fromStdString("cannot list PipeWire cameras: " +
                                                       connection_->failure());
    // Also set after a timeout: cameras that turn up late are then reported as added, while those
    // found in time are only in the list.
    reporting_ = true; // from here on, what comes is a change
    return true;
}

std::vector<CameraInfo> PipeWireCameraList::Impl::cameras() const
{
    // Takes just this mutex, not the loop lock, so a caller does not wait for work on the loop's
    // thread.
    std::lock_guard lock(camerasMutex_);
    return cameras_;
}

// Runs on the loop's thread.
void PipeWireCameraList::Impl::onGlobal(std::uint32_t id, const char *type, const spa_dict *props)
{
    const bool isNode = std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0;
    const bool isDevice = std::strcmp(type, PW_TYPE_INTERFACE_Device) == 0;
    const char *mediaClass = props ? spa_dict_lookup(props, PW_KEY_MEDIA_CLASS) : nullptr;
    // Devices are kept beside the nodes because a node may leave its V4L2 path to its device; see
    // cameraOf().
    if (!mediaClass || !((isNode && std::strcmp(mediaClass, "Video/Source") == 0) ||
                         (isDevice && std::strcmp(mediaClass, "Video/Device") == 0)))
        return;
    auto object = std::make_unique<Object>();
    object->id = id;
    object->isNode = isNode;
    object->owner = this;
    addProperties(object->properties, props);
    // The listing leaves out most properties (the location, the device path): the object's own
    // information has them all.
    object->proxy = static_cast<pw_proxy *>(
        pw_registry_bind(registry_, id, type, isNode ? PW_VERSION_NODE : PW_VERSION_DEVICE, 0));
    // With a proxy, the object stays unknown and unpublished until onInfo() runs. The listener is
    // given the Object's heap address, which holds when objects_ grows or the unique_ptr moves.
    if (object->proxy) {
        if (isNode)
            pw_node_add_listener(reinterpret_cast<pw_node *>(object->proxy), &object->listener,
                                 &kNodeEvents, object.get());
        else
            pw_device_add_listener(reinterpret_cast<pw_device *>(object->proxy), &object->listener,
                                   &kDeviceEvents, object.get());
    } else {
        object->known = true; // what the listing says is all there is
    }
    Object &listed = *objects_.emplace_back(std::move(object));
    // No info event will follow for an unbound node, so it is published and reported here instead
    // of in onInfo().
    if (listed.known && listed.isNode) {
        publish();
        if (reporting_ && onChange)
            onChange(Change::Added, cameraOf(listed));
    }
}

// Runs on the loop's thread.
void PipeWireCameraList::Impl::onGlobalRemoved(std::uint32_t id)
{
    const auto found = std::find_if(objects_.begin(), objects_.end(),
                                    [&](const std::unique_ptr<Object> &o) { return o->id == id; });
    if (found == objects_.end())
        return;
    // Taken out of the vector but kept alive, so that publish() no longer finds it while its
    // properties can still describe it to the handler.
    std::unique_ptr<Object> object = std::move(*found);
    objects_.erase(found);
    if (object->proxy) {
        spa_hook_remove(&object->listener);
        pw_proxy_destroy(object->proxy);
    }
    // A node whose properties never came was never published, so its going is not reported either.
    if (!object->isNode || !object->known)
        return;
    const CameraInfo camera = cameraOf(*object);
    // Published before the handler runs, so that a handler calling cameras() sees the list without
    // this camera.
    publish();
    if (reporting_ && onChange)
        onChange(Change::Removed, camera);
}

// Runs on the loop's thread.
void PipeWireCameraList::Impl::onDone(int seq)
{
    // Sequence numbers start at -1 and are set when a round trip is sent.
    if (seq == listedSeq_) {
        // Every object is listed and bound; once this round trip is answered too, so are their
        // properties.
        answeredSeq_ = pw_core_sync(connection_->core(), PW_ID_CORE, 0);
    } else if (seq == answeredSeq_) {
        listed_ = true;
        publish();
        // Wakes connect(), which may be waiting for listed_.
        connection_->signal();
    }
}

// Runs on the loop's thread.
void PipeWireCameraList::Impl::onInfo(Object &object, const spa_dict *props)
{
    addProperties(object.properties, props);
    // exchange() gives the old value, so `first` is true once per object. Later info events update
    // the stored properties without reporting the camera as added again.
    const bool first = !std::exchange(object.known, true);
    if (!object.isNode || !first)
        return;
    publish();
    if (reporting_ && onChange)
        onChange(Change::Added, cameraOf(object));
}

// Runs on the loop's thread.
CameraInfo PipeWireCameraList::Impl::cameraOf(const Object &node) const
{
    static const Properties kNone;
    // The node names its device by id in text: "42" matches the object with id 42. A node without
    // the property has an empty string, which matches no number.
    const std::string deviceId = valueOf(node.properties, PW_KEY_DEVICE_ID);
    for (const std::unique_ptr<Object> &object : objects_) {
        if (!object->isNode && std::to_string(object->id) == deviceId)
            return PipeWireCameraList::cameraOf(node.properties, object->properties);
    }
    return PipeWireCameraList::cameraOf(node.properties, kNone);
}

// Runs on the loop's thread.
void PipeWireCameraList::Impl::publish()
{
    std::vector<CameraInfo> cameras;
    for (const std::unique_ptr<Object> &object : objects_) {
        if (object->isNode && object->known) {
            CameraInfo camera = cameraOf(*object);
            // The id is the name by which a camera is opened later, so a node without one cannot
            // be offered.
            if (!camera.id.empty())
                cameras.push_back(std::move(camera));
        }
    }
    // The new list is built before this lock is taken, so readers are held up only for the move.
    std::lock_guard lock(camerasMutex_);
    cameras_ = std::move(cameras);
}

PipeWireCameraList::PipeWireCameraList(std::function<std::optional<int>()> remoteFd, ChangeHandler onChange,
                                       std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>())
{
    // Set before connecting, since the loop's thread may call the handler as soon as connect()
    // lets go of the lock.
    impl_->onChange = std::move(onChange);
    // The result is not needed: after a failure, already logged, cameras_ simply stays empty.
    impl_->connect(remoteFd, timeout);
}

PipeWireCameraList::~PipeWireCameraList() = default;

std::vector<CameraInfo> PipeWireCameraList::cameras() const
{
    std::vector<CameraInfo> cameras = impl_->cameras();
    // Stable, so cameras of equal rank keep the daemon's order: front A, back B, unsaid C, back D
    // become B, D, C, A.
    std::stable_sort(cameras.begin(), cameras.end(), [](const CameraInfo &a, const CameraInfo &b) {
        return rankOf(a.location) < rankOf(b.location);
    });
    return cameras;
}

std::vector<CameraInfo> PipeWireCameraList::list(std::function<std::optional<int>()> remoteFd,
                                                 std::chrono::milliseconds timeout)
{
    // The temporary list lives until cameras() has returned its copy, then disconnects.
    return PipeWireCameraList(std::move(remoteFd), {}, timeout).cameras();
}

CameraInfo PipeWireCameraList::cameraOf(const Properties &node, const Properties &device)
{
    CameraInfo camera;
    camera.kind = CameraInfo::Kind::PipeWire;
    camera.id = valueOf(node, PW_KEY_NODE_NAME);
    for (const char *key : {PW_KEY_NODE_DESCRIPTION, PW_KEY_NODE_NICK}) {
        camera.description = valueOf(node, key);
        if (!camera.description.empty())
            break;
    }
    if (camera.description.empty())
        camera.description = camera.id;
    // Any other value leaves the location unset, which rankOf() places between back and front.
    const std::string location = valueOf(node, "api.libcamera.location");
    if (location == "back")
        camera.location = CameraSource::Position::Back;
    else if (location == "front")
        camera.location = CameraSource::Position::Front;
    const auto v4l2Path = [](const Properties &properties) {
        std::string path = valueOf(properties, "api.v4l2.path");
        const std::string object = valueOf(properties, PW_KEY_OBJECT_PATH);
        // The prefix is five characters long, so "v4l2:/dev/video2" gives "/dev/video2". An
        // explicit api.v4l2.path takes precedence.
        if (path.empty() && object.rfind("v4l2:", 0) == 0)
            path = object.substr(5);
        return path;
    };
    camera.v4l2Path = v4l2Path(node);
    if (camera.v4l2Path.empty())
        camera.v4l2Path = v4l2Path(device);
    return camera;
}
