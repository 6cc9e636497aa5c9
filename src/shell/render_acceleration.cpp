/*
 * Looks for device nodes by name, first NVIDIA's own and then those in /dev/dri, and takes a
 * folder that cannot be listed as no GPU.
 */
#include "shell/render_acceleration.hpp"

#include <filesystem>
#include <system_error>

namespace tovrin::shell {

bool gpu_device_present() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists("/dev/nvidia0", ec)) return true;
    for (fs::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

}  // namespace tovrin::shell
