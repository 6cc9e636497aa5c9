/*
 * Checks how a restart delay is read from text and from the TOVRIN_RESTART_DELAY_MS environment
 * variable. A table drives the parser over accepted, capped and rejected strings. The second test
 * sets the variable and calls the two functions that consume it, so its steps share process-wide
 * state and depend on their order.
 */
#include "app/restart_delay.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tovrin {
namespace {

using std::chrono::milliseconds;

TEST(RestartDelay, ParsesAsAWholeNumberOfMillisecondsCappedAtTenSeconds) {
    struct Case {
        std::string value;
        std::optional<milliseconds> delay;
    };
    // Two limits act separately: 20000 still fits in 64 unsigned bits and is capped to 10000 ms,
    // while a number that does not fit gives no delay at all.
    const Case cases[] = {
        {"1500", milliseconds(1500)},
        {" 250 ", milliseconds(250)},
        {"\t250\n", milliseconds(250)},
        {"\u00a0250\u3000", milliseconds(250)},  // white space beyond ASCII
        {"+20", milliseconds(20)},
        {"0", milliseconds(0)},
        {std::string(40, '0') + "300", milliseconds(300)},
        {"10000", milliseconds(10000)},
        {"20000", milliseconds(10000)},
        {"18446744073709551615", milliseconds(10000)},  // the largest unsigned 64-bit value
        {"18446744073709551616", std::nullopt},         // one above it
        {"99999999999999999999999", std::nullopt},
        {"-5", std::nullopt},
        {"-0", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"++1", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1.5", std::nullopt},
        {"12ms", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
        {"\xff" "1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.value + "\"");
        EXPECT_EQ(parse_restart_delay(c.value), c.delay);
    }
}

TEST(RestartDelay, TheVariableIsRemovedOnceReadAndOnlyTextIsRead) {
    setenv("TOVRIN_RESTART_DELAY_MS", "5", 1);
    EXPECT_EQ(honour_restart_delay(), milliseconds(5));
    EXPECT_EQ(std::getenv("TOVRIN_RESTART_DELAY_MS"), nullptr);
    setenv("TOVRIN_RESTART_DELAY_MS", "abc", 1);
    // Text that does not parse becomes a zero delay here, and the variable is removed all the
    // same.
    EXPECT_EQ(take_restart_delay(), milliseconds(0));
    EXPECT_EQ(std::getenv("TOVRIN_RESTART_DELAY_MS"), nullptr);
    EXPECT_EQ(take_restart_delay(), milliseconds(0));  // absent
    // A value that is not text counts as not set: it stays as it is.
    setenv("TOVRIN_RESTART_DELAY_MS", "\xff", 1);
    EXPECT_EQ(take_restart_delay(), milliseconds(0));
    EXPECT_NE(std::getenv("TOVRIN_RESTART_DELAY_MS"), nullptr);
    // The kept value would otherwise remain in the environment for later tests in this process.
    unsetenv("TOVRIN_RESTART_DELAY_MS");
}

}  // namespace
}  // namespace tovrin
