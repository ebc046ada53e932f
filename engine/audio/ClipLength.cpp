#include "engine/audio/ClipLength.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/ByteOrder.h"

namespace eng {
namespace {

constexpr std::size_t kPageHeader = 27;  // up to and with the segment count
// A page is at most its header, 255 lacing values and 255 segments of 255 bytes: the last page
// starts within this many bytes of the end.
constexpr std::size_t kLongestPage = kPageHeader + 255 + 255 * 255;
constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};  // a page on which no packet ends

// Ogg's own CRC (polynomial 0x04c11db7, not reflected, starting from 0) over a page whose CRC
// field reads as zero.
std::uint32_t PageCrc(const unsigned char* page, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

// The length of the whole page that starts at `at` in `bytes`, or 0 unless a whole page with a
// matching checksum is there.
std::size_t PageAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    if (bytes.size() - at < kPageHeader || std::memcmp(&bytes[at], "OggS", 4) != 0 || bytes[at + 4] != 0) return 0;
    const std::size_t segments = bytes[at + 26];
    if (bytes.size() - at < kPageHeader + segments) return 0;
    std::size_t size = kPageHeader + segments;
    for (std::size_t i = 0; i < segments; ++i) size += bytes[at + kPageHeader + i];
    if (bytes.size() - at < size || PageCrc(&bytes[at], size) != Le32(&bytes[at + 22])) return 0;
    return size;
}

std::vector<unsigned char> ReadRange(std::ifstream& in, std::uintmax_t from, std::size_t count) {
    std::vector<unsigned char> bytes(count);
    in.seekg(static_cast<std::streamoff>(from));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count))) bytes.clear();
    return bytes;
}

}  // namespace

double OggVorbisLength(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return 0;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, ec);
    if (ec) return 0;
    std::ifstream in(file, std::ios::binary);

    // The first page holds the identification header alone: packet type 1, "vorbis", version,
    // channels, then the sample rate.
    const std::vector<unsigned char> head = ReadRange(in, 0, static_cast<std::size_t>(std::min<std::uintmax_t>(fileSize, kLongestPage)));
    const std::size_t first = head.empty() ? 0 : PageAt(head, 0);
    if (!first || !(head[5] & 0x02)) return 0;  // not a stream's first page
    const std::size_t packet = kPageHeader + head[26];
    if (first - packet < 16 || head[packet] != 1 || std::memcmp(&head[packet + 1], "vorbis", 6) != 0) return 0;
    const std::uint32_t serial = Le32(&head[14]);
    const std::uint32_t rate = Le32(&head[packet + 12]);
    if (rate == 0) return 0;

    // The last whole page of the stream says how many samples were decoded by its end.
    const std::uintmax_t tailStart = fileSize > kLongestPage ? fileSize - kLongestPage : 0;
    const std::vector<unsigned char> tail = ReadRange(in, tailStart, static_cast<std::size_t>(fileSize - tailStart));
    for (std::size_t at = tail.size() < kPageHeader ? 0 : tail.size() - kPageHeader + 1; at-- > 0;) {
        if (tail[at] != 'O' || !PageAt(tail, at) || Le32(&tail[at + 14]) != serial) continue;
        const std::uint64_t granule = Le64(&tail[at + 6]);
        if (granule == kNoGranule) continue;
        return static_cast<double>(granule) / rate;
    }
    return 0;
}

double ClipLength(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return 0;
    char magic[4] = {};
    {
        std::ifstream in(file, std::ios::binary);
        if (!in.read(magic, 4)) return 0;
    }
    if (std::memcmp(magic, "RIFF", 4) == 0) return WavLength(file);
    if (std::memcmp(magic, "OggS", 4) == 0) return OggVorbisLength(file);
    return 0;
}

}  // namespace eng
