#pragma once
// The one kind of failure a command answers with: a sentence for the user.
#include <stdexcept>
#include <string>

#include <fmt/format.h>

namespace tovrin {

// An ordinary failure: its text is the command's answer. Throwing it never poisons the
// database mutex; any other exception escaping a locked section does.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& text) : std::runtime_error(text) {}
};

template <typename... Args>
[[noreturn]] void fail(fmt::format_string<Args...> f, Args&&... args) {
    throw AppError(fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace tovrin
