// selftest_config and selftest_report: the page's unattended self-test asks whether it should
// run, and hands its report back; the process then ends with the report's verdict.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "commands/command_layer.hpp"
#include "util/file_ops.hpp"

namespace tovrin {

namespace {

// The report path of TOVRIN_SELFTEST_OUT, made absolute against the working folder, so that a
// bare file name never leaves the page a report folder of "/"; nothing when unset or empty.
std::optional<fs::path> selftest_report_path() {
    const char* value = std::getenv("TOVRIN_SELFTEST_OUT");
    if (value == nullptr || *value == '\0') return std::nullopt;
    fs::path path(value);
    if (path.is_absolute()) return path;
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute;
}

std::error_code last_error() { return {errno, std::generic_category()}; }

// Written to "<name>.tmp", flushed and renamed, so that a crash never leaves half a report.
std::error_code write_report(const fs::path& target, const std::string& text) {
    fs::path tmp = target;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return last_error();
    std::error_code ec;
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ec = last_error();
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!ec && ::fsync(fd) != 0) ec = last_error();
    if (::close(fd) != 0 && !ec) ec = last_error();
    if (!ec && ::rename(tmp.c_str(), target.c_str()) != 0) ec = last_error();
    if (ec) ::unlink(tmp.c_str());
    return ec;
}

Answer selftest_config(CommandContext&) {
    auto path = selftest_report_path();
    if (!path) return nullptr;
    return Json(path->string());
}

Answer selftest_report(CommandContext& ctx) {
    const std::string json = ctx.text("json");
    const bool ok = ctx.boolean("ok");
    auto path = selftest_report_path();
    if (!path) fail("The self-test is not enabled");
    fs::path folder = path->parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) fail("Could not create {}: {}", folder.string(), io_error_text(ec));
    }
    if (auto ec = write_report(*path, json)) fail("Could not write the report: {}", io_error_text(ec));
    ctx.shell().exit_app(ok ? 0 : 1);
    return nullptr;
}

}  // namespace

TOVRIN_COMMAND("selftest_config", selftest_config);
TOVRIN_COMMAND("selftest_report", selftest_report);

}  // namespace tovrin
