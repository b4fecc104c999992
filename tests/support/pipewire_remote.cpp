/*
 * Lists the camera nodes that a PipeWire client sees through an already opened descriptor. A
 * Listing on the caller's stack is the user data of the core and registry callbacks, which run
 * while the calling thread iterates the loop, so it needs no lock. The wait ends when the core has
 * answered and the awaited node is listed, when the core reports an error, or at the deadline;
 * what was gathered by then is returned.
 */
#include "support/pipewire_remote.h"

#include <algorithm>

#include <pipewire/pipewire.h>

#include <unistd.h>

namespace {

struct Listing {
    RemoteVideoSources result;
    int syncSeq = -1;
    bool failed = false;
};

void onGlobal(void *data, uint32_t, uint32_t, const char *type, uint32_t, const spa_dict *props)
{
    auto *listing = static_cast<Listing *>(data);
    if (!props || std::string(type) != PW_TYPE_INTERFACE_Node)
        return;
    // Either property may be absent, which gives null, so both are checked before they become
    // strings.
    const char *mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
    const char *name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
    if (mediaClass && name && std::string(mediaClass) == "Video/Source")
        listing->result.names.emplace_back(name);
}

void onDone(void *data, uint32_t id, int seq)
{
    auto *listing = static_cast<Listing *>(data);
    // The sync is sent after the registry request, so its reply shows that the daemon has handled
    // both. The sequence number tells it from other replies.
    if (id == PW_ID_CORE && seq == listing->syncSeq)
        listing->result.connected = true;
}

void onError(void *data, uint32_t id, int, int res, const char *message)
{
    auto *listing = static_cast<Listing *>(data);
    listing->result.error = "error on object " + std::to_string(id) + " (" + std::to_string(res) +
                            "): " + (message ? message : "");
    // An error on the core ends the wait; one on another object is noted in the result while the
    // wait goes on.
    if (id == PW_ID_CORE)
        listing->failed = true;
}

bool lists(const Listing &listing, const std::string &name)
{
    const std::vector<std::string> &names = listing.result.names;
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

RemoteVideoSources videoSourcesThroughRemote(int fd, const std::string &awaited,
                                             std::chrono::milliseconds timeout)
{
    pw_init(nullptr, nullptr);
    Listing listing;
    pw_main_loop *mainLoop = pw_main_loop_new(nullptr);
    pw_context *context =
        mainLoop ? pw_context_new(pw_main_loop_get_loop(mainLoop), nullptr, 0) : nullptr;
    if (!context) {
        // pw_context_connect_fd() takes the descriptor over, but this path returns before that
        // call, so it is closed here.
        if (fd >= 0)
            ::close(fd);
        if (mainLoop)
            pw_main_loop_destroy(mainLoop);
        listing.result.error = "cannot make a PipeWire context";
        return listing.result;
    }
    pw_core *core = pw_context_connect_fd(context, fd, nullptr, 0);
    if (!core) {
        listing.result.error = "pw_context_connect_fd failed";
    } else {
        // PipeWire keeps pointers to the event tables, the hooks and the listing, so they have to
        // live until the hooks are removed below.
        pw_core_events coreEvents{};
        coreEvents.version = PW_VERSION_CORE_EVENTS;
        coreEvents.done = onDone;
        coreEvents.error = onError;
        pw_registry_events registryEvents{};
        registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
        registryEvents.global = onGlobal;
        spa_hook coreListener{};
        spa_hook registryListener{};
        pw_core_add_listener(core, &coreListener, &coreEvents, &listing);
        pw_registry *registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
        pw_registry_add_listener(registry, &registryListener, &registryEvents, &listing);
        listing.syncSeq = pw_core_sync(core, PW_ID_CORE, 0);

        pw_loop *loop = pw_main_loop_get_loop(mainLoop);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        pw_loop_enter(loop);
        // Each turn blocks for at most about 20 ms when nothing arrives, so the deadline is looked
        // at regularly.
        while (!listing.failed && !(listing.result.connected && lists(listing, awaited)) &&
               std::chrono::steady_clock::now() < deadline)
            pw_loop_iterate(loop, 20);
        pw_loop_leave(loop);

        // Listeners and the registry proxy go before the core they belong to, then the context,
        // and last the loop it runs on.
        spa_hook_remove(&registryListener);
        spa_hook_remove(&coreListener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy *>(registry));
        pw_core_disconnect(core);
    }
    pw_context_destroy(context);
    pw_main_loop_destroy(mainLoop);
    return listing.result;
}
