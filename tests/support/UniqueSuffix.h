#pragma once
// A name part that no other test process running at the same time has: the process id alone is
// not one in the browser build, where every program under node is process 42.
#include <unistd.h>

#include <random>
#include <string>

namespace test {

inline std::string UniqueSuffix() {
    static const std::string suffix = [] {
        std::random_device seed;
        return std::to_string(::getpid()) + "-" + std::to_string(seed());
    }();
    return suffix;
}

}  // namespace test
