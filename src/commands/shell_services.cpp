/*
 * Hands the parts of a launch description to spawn_detached and returns its text answer unchanged.
 */
#include "commands/shell_services.hpp"

#include "commands/app/detached_spawn.hpp"

namespace tovrin {

std::string ShellServices::start_successor(const ProcessLaunch& l) {
    return spawn_detached(l.exe, l.argv0, l.args, l.cwd, l.env);
}

}  // namespace tovrin
