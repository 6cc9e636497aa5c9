#pragma once
// What the backup screen shows: the switch, the automatic backups, the pending and the last restore.
#include "util/data_dirs.hpp"
#include "util/strict_json.hpp"

namespace tovrin::backup {

// The status once the switch has been read under the lock.
Json backup_status(const DataDirs& dirs, bool auto_backup);

}  // namespace tovrin::backup
