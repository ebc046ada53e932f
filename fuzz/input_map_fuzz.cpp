// The input map (assets/input.json): any bytes either load or end in one eng::DataError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)eng::InputMap::Parse(std::string(reinterpret_cast<const char*>(data), size), "input.json");
    } catch (const eng::DataError&) {
    }
    return 0;
}
