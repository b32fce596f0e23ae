#pragma once
// The page-count file's layout and checksum: what the builder writes and the
// page-count index reads (page_count_index.h says what the file is for).
// Its records' numbers are the pair file's leb128 (pair_file_format.h).
//
//   "<base>-idx.counts", little-endian:
//     0    char[8] "VSKPCNT1"
//     8    u32 version (1)
//     12   u32 reserved (0)
//     16   char[16] the generation id of the build it belongs to (16 hex digits)
//     32   u64 K, the number of keys
//     40   u64 T, the offset of the key table (a multiple of 8)
//     48   u64[2] reserved (0)
//     64   the streams, one after another
//     T    K entries of 32 bytes, by ascending key:
//          u32 key, u32 record count R, u32 stream length, u32 reserved (0),
//          u64 stream offset in the file, u64 checksum (PageCountStreamChecksum)
//   stream := record[R]
//   record := leb128 page delta (the first from page 0), leb128 count (>= 1)
// Pages ascend strictly within a stream, and its last page is the key's
// last page in the posting directory.
#include "engine/pair_file_format.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vesk {

inline constexpr char kPageCountFileMagic[8] = {'V', 'S', 'K', 'P', 'C', 'N', 'T', '1'};
inline constexpr std::uint32_t kPageCountFileVersion = 1;
inline constexpr std::uint64_t kPageCountHeaderSize = 64;
inline constexpr std::uint64_t kPageCountEntrySize = 32;
inline constexpr std::string_view kPageCountFileSuffix = "-idx.counts";

inline constexpr std::uint64_t kPageCountIdOffset = 16;
inline constexpr std::size_t kPageCountIdSize = 16;

// A 64-bit checksum of a key's stream, seeded with the key (the pair file's
// checksum with a second key no character takes), so that a stream found
// under another key fails too.
inline std::uint64_t PageCountStreamChecksum(std::uint32_t key, std::span<const std::uint8_t> bytes)
{
    constexpr std::uint32_t kSeed = 0xC0DEC0C7;
    return PairStreamChecksum(key, kSeed, bytes);
}

} // namespace vesk
