#pragma once
// Which of SDL's renderers draws the window. Where no graphics hardware is, SDL's OpenGL
// renderer still works, through a software OpenGL (Mesa's llvmpipe): a dozen threads, tens of
// megabytes of compiler, and more CPU per picture than SDL's own software renderer drawing
// straight into the window. So the accelerated renderer is only chosen where a hardware driver
// is there, and `--renderer` forces either.
#include <string>

namespace sdl {

enum class RendererKind { Software, Accelerated };

struct RendererChoice {
    RendererKind kind = RendererKind::Software;
    bool forced = false;  // asked for by name: no falling back to the other
    std::string why;      // for the log: what decided
};

// `asked` is the --renderer value: "software", "accelerated" or empty for the automatic choice.
RendererChoice ChooseRenderer(const std::string& asked);

// A graphics device the system can render on (a DRM render node this process may open), and
// no request for software OpenGL in the environment (LIBGL_ALWAYS_SOFTWARE).
bool HasHardwareGraphicsDriver();

}  // namespace sdl
