#pragma once
// How long a sound file plays, read from its headers without decoding it: WAV from its format and
// data chunks, Ogg Vorbis from its identification header and the last page's sample position.
#include <filesystem>

namespace eng {

// Seconds of play of a WAV or Ogg Vorbis file, told apart by their first bytes; 0 when the file
// is neither or its length cannot be told (cut short, no sample rate, another Ogg codec).
double ClipLength(const std::filesystem::path& file);

// The same for an Ogg Vorbis file alone.
double OggVorbisLength(const std::filesystem::path& file);

}  // namespace eng
