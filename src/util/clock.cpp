/*
 * Supplies the current time, formats instants as text and checks calendar dates. stored_time_now
 * and the today_india without arguments take their instant from now(), so a source set for tests
 * reaches both. The other formatters work on the instant they are given. The replaceable source is
 * shared between threads and is read and written under clock_mutex.
 */
#include "util/clock.hpp"

#include <ctime>
#include <mutex>

#include <fmt/format.h>

namespace tovrin {

namespace {
// A static inside a function is built on first use, so now() also works while other globals are
// still being initialised.
std::mutex& clock_mutex() {
    static std::mutex m;
    return m;
}
std::function<SystemTime()>& clock_source() {
    static std::function<SystemTime()> f;
    return f;
}

std::tm local_tm(SystemTime t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}
}  // namespace

SystemTime now() {
    std::lock_guard<std::mutex> g(clock_mutex());
    // The replacement runs with the mutex held. It must not call now() or set_clock_for_tests
    // itself, because the mutex is not recursive.
    if (clock_source()) return clock_source()();
    return std::chrono::system_clock::now();
}

void set_clock_for_tests(std::function<SystemTime()> source) {
    std::lock_guard<std::mutex> g(clock_mutex());
    clock_source() = std::move(source);
}

std::string stored_time(SystemTime t) {
    using namespace std::chrono;
    auto ns_total = duration_cast<nanoseconds>(t.time_since_epoch()).count();
    auto secs = ns_total / 1'000'000'000;
    auto ns = ns_total % 1'000'000'000;
    // Division rounds toward zero, so an instant before 1970 can leave a negative remainder. A
    // quarter second before the epoch gives secs 0 and ns -250,000,000, which becomes secs -1 and
    // ns 750,000,000.
    if (ns < 0) {
        ns += 1'000'000'000;
        secs -= 1;
    }
    std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    std::string base = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                   tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (ns != 0) {
        // Picks the shortest fraction that loses nothing: 500,000,000 ns gives .500 and 1,500,000
        // ns gives .001500.
        if (ns % 1'000'000 == 0) base += fmt::format(".{:03}", ns / 1'000'000);
        else if (ns % 1'000 == 0) base += fmt::format(".{:06}", ns / 1'000);
        else base += fmt::format(".{:09}", ns);
    }
    return base + "+00:00";
}

std::string stored_time_now() { return stored_time(now()); }

std::string local_rfc3339(SystemTime t) {
    std::tm tm = local_tm(t);
    long off = tm.tm_gmtoff;
    char sign = off < 0 ? '-' : '+';
    // The sign is taken off first so that the division and remainder below work on a positive
    // count. An offset of -12600 seconds gives '-', 3 hours and 30 minutes, written -03:30.
    if (off < 0) off = -off;
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count() % 1'000'000'000;
    if (ns < 0) ns += 1'000'000'000;
    std::string frac;
    if (ns != 0) {
        if (ns % 1'000'000 == 0) frac = fmt::format(".{:03}", ns / 1'000'000);
        else if (ns % 1'000 == 0) frac = fmt::format(".{:06}", ns / 1'000);
        else frac = fmt::format(".{:09}", ns);
    }
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{}{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, frac, sign, off / 3600, (off % 3600) / 60);
}

std::string local_strftime(SystemTime t, const char* format) {
    std::tm tm = local_tm(t);
    char buf[128];
    // strftime answers 0 when the text and its terminator do not fit the buffer, and the result is
    // then an empty string.
    std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

std::string today_india(SystemTime t) {
    // Adds 19,800 seconds and reads the sum as UTC, so the time zone of the machine plays no part:
    // 20:00 UTC on 31 March gives 1 April.
    std::time_t tt = std::chrono::system_clock::to_time_t(t) + 5 * 3600 + 30 * 60;
    std::tm tm{};
    gmtime_r(&tt, &tm);
    return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string today_india() { return today_india(now()); }

bool parse_calendar_date(const std::string& s, int& year, int& month, int& day) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    // With digits assured, stoi below cannot throw, and the signs and spaces it would accept are
    // refused.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9') return false;
    }
    // The outputs are written before the range checks, so they count only when the answer is true:
    // 2023-02-30 sets all three and still gives false.
    year = std::stoi(s.substr(0, 4));
    month = std::stoi(s.substr(5, 2));
    day = std::stoi(s.substr(8, 2));
    if (month < 1 || month > 12 || day < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int max = days[month - 1];
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap) max = 29;
    return day <= max;
}

bool is_calendar_date(const std::string& text) {
    int y, m, d;
    return parse_calendar_date(text, y, m, d);
}

}  // namespace tovrin
