#pragma once
// File routines every part of the core shares: the atomic write, moves with a copy fallback,
// the recursive copy and the removal of a path that may be absent.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tovrin {

namespace fs = std::filesystem;

// The operating system's text of an error code, e.g. "No such file or directory (os error 2)".
std::string io_error_text(const std::error_code& ec);

// Writes to "<name>.tmp" beside the target, flushes it, renames it over the target and flushes
// the folder. Throws AppError "Could not write {}: {}" or "The path has no file name".
void write_file_atomically(const fs::path& target, const void* data, std::size_t size);
inline void write_file_atomically(const fs::path& target, std::string_view bytes) {
    write_file_atomically(target, bytes.data(), bytes.size());
}
inline void write_file_atomically(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
    write_file_atomically(target, bytes.data(), bytes.size());
}

// Moves a file or a folder tree; renames, or copies and then removes the source. The copy is
// flushed to disk before the source goes. Answers the error of the step that failed.
std::error_code move_path(const fs::path& source, const fs::path& destination);

// Copies a file or a folder tree; links are skipped, never followed. Files are flushed.
std::error_code copy_path_recursive(const fs::path& source, const fs::path& destination);

// Removes a file, link or folder tree; nothing to do when absent.
// Throws AppError "Could not delete {}: {}".
void remove_path_if_exists(const fs::path& path);
// The same, answering the error text instead ("" on success).
std::string try_remove_path_if_exists(const fs::path& path);

// Flushes a folder's entries (after a rename into it). Errors are ignored.
void sync_directory(const fs::path& dir);

// Reads a whole file; throws AppError "Could not read {}: {}".
std::vector<std::uint8_t> read_file_bytes(const fs::path& path);

// A seam for fault-injection tests: called before each mutating step with its name
// ("rename", "copy", "remove", "write") and path; an error it answers makes the step fail.
using FileFaultHook = std::function<std::error_code(std::string_view step, const fs::path& path)>;
void set_file_fault_hook_for_tests(FileFaultHook hook);
std::error_code file_fault(std::string_view step, const fs::path& path);

}  // namespace tovrin
