/*
 * Runs a helper that calls SKIP_OR_FAIL_IN_CI under five settings of CI and captures the result it
 * records. Unset, empty, "false" and "1" must give a skip; "true" must give a fatal failure.
 * Either result must carry the streamed message, and CI is put back at the end.
 */
#include "support/SkipOrFailInCi.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

void NeedsAMissingDevice() { SKIP_OR_FAIL_IN_CI("no dummy device: " << 42); }

TEST(SkipOrFailInCi, SkipsOutsideCiAndFailsWhenCiIsTrue) {
    const char* before = std::getenv("CI");
    // Copied into a string, because the pointer from getenv may not survive the setenv calls
    // below.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        const char* ci;
        testing::TestPartResult::Type expected;
    };
    for (const Case c : {Case{nullptr, testing::TestPartResult::kSkip}, Case{"", testing::TestPartResult::kSkip},
                         Case{"false", testing::TestPartResult::kSkip}, Case{"1", testing::TestPartResult::kSkip},
                         Case{"true", testing::TestPartResult::kFatalFailure}}) {
        if (c.ci) ::setenv("CI", c.ci, 1);
        else ::unsetenv("CI");
        testing::TestPartResultArray results;
        {
            // Takes results until its scope ends; the checks come after that, or their own
            // failures would land in `results`.
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            NeedsAMissingDevice();
        }
        const std::string label = c.ci ? c.ci : "(unset)";
        ASSERT_EQ(results.size(), 1) << "CI=" << label;
        EXPECT_EQ(results.GetTestPartResult(0).type(), c.expected) << "CI=" << label;
        EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("no dummy device: 42"), std::string::npos)
            << results.GetTestPartResult(0).message();
    }
    if (saved) ::setenv("CI", saved->c_str(), 1);
    else ::unsetenv("CI");
}

}  // namespace
