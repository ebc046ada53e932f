#pragma once
// A test that needs something this machine may lack (a dummy video or sound device, a font, the
// right to make a network namespace) skips without it, except in CI (which sets CI=true): there
// every test must run, so a missing prerequisite fails the test instead of hiding it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

inline bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace testsupport

// Ends the calling function like GTEST_SKIP(): a skip outside CI, a fatal failure in CI.
// `why` is anything that streams into a gtest message.
#define SKIP_OR_FAIL_IN_CI(why)                                                \
    do {                                                                       \
        if (::testsupport::InCi()) {                                           \
            GTEST_FAIL() << why << " (CI=true: every test must run)";          \
        } else {                                                               \
            GTEST_SKIP() << why;                                               \
        }                                                                      \
    } while (0)
