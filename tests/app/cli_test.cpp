// Numbers and values on the command line: each one range-checked and refused with a message,
// never wrapped, clamped or replaced by a default.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "commands.h"
#include "game_options.h"

namespace {

// Each row pairs a text with an inclusive range. 4294967299 is 2^32 + 3, so a parser that narrowed
// to 32 bits would see 3 and accept it. The twenty nines don't fit a long long at all, so overflow
// has to be caught while parsing, not by comparing with max afterwards.
TEST(CommandLine, WholeNumbersOutsideTheirRangeAreRefused) {
    struct Case {
        const char* text;
        long long min, max;
        bool ok;
        long long value;
    } cases[] = {
        {"0", 0, 10, true, 0},
        {"10", 0, 10, true, 10},
        {"11", 0, 10, false, 0},
        {"-1", 0, 10, false, 0},
        {"4294967299", 0, INT_MAX, false, 0},
        {"2147483647", 0, INT_MAX, true, INT_MAX},
        {"99999999999999999999", 0, LLONG_MAX, false, 0},
        {"", 0, 10, false, 0},
        {" 1", 0, 10, false, 0},
        {"1 ", 0, 10, false, 0},
        {"+1", 0, 10, false, 0},
        {"0x10", 0, 100, false, 0},
        {"1e3", 0, 10000, false, 0},
    };
    for (const Case& c : cases) {
        // No case's range holds -7, so finding it afterwards shows that a refused text leaves the
        // output untouched.
        long long out = -7;
        EXPECT_EQ(velmora::ParseWholeNumber(c.text, c.min, c.max, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : -7) << c.text;
    }
}

// 18446744073709551616 is 2^64, one past the largest seed, and would wrap to 0. The largest seed
// itself is accepted below, which pins the limit from both sides.
TEST(CommandLine, GameOptionsRefuseNumbersPastTheirRangeAndEmptyValues) {
    const std::vector<velmora::Args> refused = {
        {"--frames", "99999999999999999999"},
        {"--frames", "-1"},
        {"--seed", "18446744073709551616"},
        {"--seed", "-1"},
        {"--store", ""},
        {"--scene", ""},
        {"--assets", ""},
    };
    for (const velmora::Args& args : refused) {
        velmora::GameOptions options;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(velmora::ParseGameOptions(args, options)) << args[0] << " '" << args[1] << "'";
        // The message has to name the option that was refused.
        EXPECT_NE(testing::internal::GetCapturedStderr().find(args[0]), std::string::npos);
    }
    velmora::GameOptions options;
    ASSERT_TRUE(velmora::ParseGameOptions({"--seed", "18446744073709551615", "--frames", "5"}, options));
    EXPECT_EQ(options.seed, UINT64_MAX);
    EXPECT_EQ(options.frames, 5);
}

// 2000000 fits an int comfortably, so it is refused by the bench's own limit and not by overflow.
// The other rows cover a count too long to parse and a last argument of zero or less.
TEST(CommandLine, BenchCountsPastTheirRangeAreRefusedBeforeAnythingIsMade) {
    for (const velmora::Args& args : std::vector<velmora::Args>{{"attackers", "99999999999999999999", "1"},
                                                                {"attackers", "2000000", "1"},
                                                                {"attackers", "10", "0"},
                                                                {"attackers", "10", "-5"}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(velmora::RunBench(args), 2) << args[1] << " " << args[2];
        EXPECT_NE(testing::internal::GetCapturedStderr().find("usage: velmora bench attackers"), std::string::npos);
    }
}

} // namespace
