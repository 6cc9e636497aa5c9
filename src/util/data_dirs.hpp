#pragma once
// The two data roots: the per-user application data folder and the local data folder.
#include <filesystem>

namespace tovrin {

struct DataDirs {
    std::filesystem::path data_dir;        // settings database, assets, backups, markers
    std::filesystem::path local_data_dir;  // archive, fonts
};

}  // namespace tovrin
