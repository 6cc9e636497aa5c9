#pragma once
// The reset of all data, applied at the start after "pending_wipe.json" was written.
#include <string>

#include "util/data_dirs.hpp"

namespace tovrin {

inline constexpr const char* kPendingWipeMarker = "pending_wipe.json";

struct WipeOutcome {
    enum class Kind { None, Wiped, Failed } kind = Kind::None;
    std::string error;  // for Failed: the failed removals joined by "; "
};

WipeOutcome apply_pending_wipe(const DataDirs& dirs);

}  // namespace tovrin
