#pragma once
// The running instance's side of the single-instance hand-over on the GLib main loop: the
// listening socket and every accepted connection are watched sources, so a later start's line is
// gathered as it arrives and a connection that stays silent is dropped at its deadline; the
// loop never waits for either.
#include <functional>

#include "app/instance_guard.hpp"

namespace tovrin::shell {

// Watches `guard`'s socket (it must outlive the loop) and calls `on_hand_over` on the main
// thread for every later start that handed over. Nothing when the guard does not listen.
void watch_hand_overs(InstanceGuard& guard, std::function<void()> on_hand_over);

}  // namespace tovrin::shell
