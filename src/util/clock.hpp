#pragma once
// Time as the program sees it: replaceable in tests.
#include <chrono>
#include <functional>
#include <string>

namespace tovrin {

using SystemTime = std::chrono::system_clock::time_point;

// The current time; tests may replace the source with set_clock_for_tests.
SystemTime now();
void set_clock_for_tests(std::function<SystemTime()> source);  // empty: the system clock again

// The stored time of every database time column: UTC, RFC 3339, "+00:00", 0/3/6/9 fraction digits.
std::string stored_time(SystemTime t);
std::string stored_time_now();

// Local time with its offset in RFC 3339 (backup manifest, restore records, status).
std::string local_rfc3339(SystemTime t);

// Local time formatted with strftime (copies are named "%Y%m%d-%H%M%S").
std::string local_strftime(SystemTime t, const char* format);

// The calendar date at UTC+05:30 as "%Y-%m-%d": the core's "today".
std::string today_india(SystemTime t);
std::string today_india();

// Strict "%Y-%m-%d": exactly four-digit year, two-digit month and day, a real calendar date.
bool parse_calendar_date(const std::string& text, int& year, int& month, int& day);
bool is_calendar_date(const std::string& text);

}  // namespace tovrin
