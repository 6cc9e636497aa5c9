/*
 * Pins down small helpers for text, time, dates and digests with fixed inputs and exact results.
 * The cases sit at the edges: characters that only look like white space, malformed UTF-8, the
 * second before midnight in India, and leap years. Most checks stand alone; the encoders are also
 * run forward and back.
 */
#include <gtest/gtest.h>

#include "util/app_error.hpp"
#include "util/clock.hpp"
#include "util/digest.hpp"
#include "util/text.hpp"

using namespace tovrin;

TEST(Text, TrimFollowsUnicodeWhiteSpace) {
    EXPECT_EQ(trim("  a b \t\n"), "a b");
    EXPECT_EQ(trim("\xC2\xA0" "x" "\xE3\x80\x80"), "x");             // no-break space, ideographic space
    EXPECT_EQ(trim("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");          // zero width space is not white space
    EXPECT_EQ(trim(""), "");
    // The bytes between the spaces are U+2028, the line separator, which counts as white space.
    EXPECT_TRUE(is_blank(" \xE2\x80\xA8 "));
}

TEST(Text, Utf8PercentAndQuoting) {
    EXPECT_TRUE(is_valid_utf8("₹ é"));
    EXPECT_FALSE(is_valid_utf8("\xFF"));
    EXPECT_FALSE(is_valid_utf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
    // %20 is decoded, while the cut-off %2 at the end stays as it is.
    EXPECT_EQ(percent_decode("a%20b%2"), "a b%2");
    EXPECT_EQ(percent_decode(percent_encode("/x y#%é")), "/x y#%é");
    EXPECT_EQ(quoted("a\"b\\c\n"), R"("a\"b\\c\n")");
}

TEST(Clock, StoredTimesAndIndianToday) {
    using namespace std::chrono;
    // India is 5 hours 30 minutes ahead of UTC, so this is 23:59:59 there on the same date.
    SystemTime t = sys_days{2024y / 3 / 31} + 18h + 29min + 59s;
    EXPECT_EQ(stored_time(t), "2024-03-31T18:29:59+00:00");
    // The fraction is left out when zero, otherwise it has 3, 6 or 9 digits, the fewest that hold
    // the value: 250 ms gives .250 and 7 ns gives .000000007.
    EXPECT_EQ(stored_time(t + 250ms), "2024-03-31T18:29:59.250+00:00");
    EXPECT_EQ(stored_time(t + 1us), "2024-03-31T18:29:59.000001+00:00");
    EXPECT_EQ(stored_time(t + 7ns), "2024-03-31T18:29:59.000000007+00:00");
    EXPECT_EQ(today_india(t), "2024-03-31");
    EXPECT_EQ(today_india(t + 1s), "2024-04-01");  // 18:30 UTC is midnight in India
}

TEST(Clock, StrictCalendarDates) {
    // 2000 is a leap year because 400 divides it; 1900, in the list below, is not.
    for (const char* good : {"2024-02-29", "2023-12-31", "2000-02-29"}) EXPECT_TRUE(is_calendar_date(good)) << good;
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-1-01", "24-01-01", "2024-01-32", "2024-01-01 ",
                            "2024/01/01", "1900-02-29", ""})
        EXPECT_FALSE(is_calendar_date(bad)) << bad;
}

TEST(Digest, Sha256AndBase64) {
    EXPECT_EQ(sha256_hex(std::string_view("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(is_sha256_hex(sha256_hex(std::string_view(""))));
    // Lengths 0 to 4 cover each remainder by three, and so each padding: a becomes YQ==, ab
    // becomes YWI= and abc becomes YWJj.
    for (std::string s : {"", "a", "ab", "abc", "abcd"}) {
        auto enc = base64_encode(s.data(), s.size());
        auto dec = base64_decode(enc);
        EXPECT_EQ(std::string(dec.begin(), dec.end()), s);
    }
    // Padding may only end the text, so a = followed by more letters is refused.
    EXPECT_THROW(base64_decode("a=bc"), AppError);
}
