#include "shell/hand_over_watch.hpp"

#include <glib-unix.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace tovrin::shell {

namespace {

struct Listener {
    InstanceGuard* guard;
    std::function<void()> on_hand_over;
};

// One accepted connection: its socket's source owns it; the timer drops it at its deadline.
struct Reading {
    Listener* listener;
    std::unique_ptr<HandOverConnection> connection;
    guint io_source = 0;
    guint timer = 0;
};

gboolean on_readable(gint, GIOCondition, gpointer data) {
    auto* r = static_cast<Reading*>(data);
    const auto state = r->connection->read();
    if (state == HandOverConnection::State::Waiting) return G_SOURCE_CONTINUE;
    if (r->timer != 0) g_source_remove(r->timer);
    r->timer = 0;
    if (state == HandOverConnection::State::Received) r->listener->on_hand_over();
    return G_SOURCE_REMOVE;  // frees the reading and closes its socket
}

gboolean on_expired(gpointer data) {
    auto* r = static_cast<Reading*>(data);
    r->timer = 0;
    g_source_remove(r->io_source);  // frees `r`
    return G_SOURCE_REMOVE;
}

gboolean on_connection(gint, GIOCondition, gpointer data) {
    auto* l = static_cast<Listener*>(data);
    for (auto& connection : l->guard->accept_connections()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            connection->deadline() - std::chrono::steady_clock::now());
        auto* r = new Reading{l, std::move(connection)};
        r->io_source = g_unix_fd_add_full(
            G_PRIORITY_DEFAULT, r->connection->fd(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
            &on_readable, r, [](gpointer data) { delete static_cast<Reading*>(data); });
        r->timer = g_timeout_add(static_cast<guint>(std::max<long long>(left.count(), 0)), &on_expired, r);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

void watch_hand_overs(InstanceGuard& guard, std::function<void()> on_hand_over) {
    if (guard.listen_fd() < 0) return;
    // Lives as long as the process: the guard's socket is watched until the loop ends.
    auto* listener = new Listener{&guard, std::move(on_hand_over)};
    g_unix_fd_add(guard.listen_fd(), G_IO_IN, &on_connection, listener);
}

}  // namespace tovrin::shell
