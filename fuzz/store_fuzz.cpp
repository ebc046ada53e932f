// The store file: any bytes either parse or are refused with a message; what parses serializes to
// a file that parses to the same values and serializes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/store/Store.h"
#include "engine/store/StoreKey.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto values = eng::Store::Parse(text, &error);
    if (!values) {
        if (error.empty()) Finding("refused without a message");
        return 0;
    }
    for (const auto& [key, value] : *values)
        if (!eng::IsStorableKey(key)) Finding("accepted an invalid key");
    const std::string file = eng::Store::Serialize(*values);
    std::string again;
    const auto reread = eng::Store::Parse(file, &again);
    if (!reread) Finding("serialized values are refused: " + again + "\n" + file);
    if (*reread != *values) Finding("serialized values read back differently:\n" + file);
    if (eng::Store::Serialize(*reread) != file) Finding("serializing is not stable:\n" + file);
    return 0;
}
