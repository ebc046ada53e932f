#pragma once

namespace app {

// Puts a placeholder on standard input, output and error where one of them was closed when the
// program started. Without it the next file opened would take that number, and what the run
// prints would land in, say, the store. The placeholder cannot be used in the closed direction,
// so writing to a closed standard output still fails, and is reported, as it should.
void GuardStandardStreams();

}  // namespace app
