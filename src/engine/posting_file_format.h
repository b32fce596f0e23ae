#pragma once
// The posting files of one index layer, as the builder writes them and the
// engine reads them: their table offsets, key counts and block size, and the
// variable-length number of the posting data.
//
//   posting directory ("<base>-idx.h"), little-endian:
//     0        i32[100000] first block of each key's stream, -1 = no postings
//     400000   u16[100000] pages of each key's stream, clamped to 65535 (never read)
//     600000   u32[100000] occurrences of each key (never read)
//     1000000  u32[100000] page identifier of the last record of each key's stream
//     1400000  u32[L]      block links, L = (size - 1400000) / 4; the last block
//                          of a stream links to 0xFFFFFFFF
//   posting data ("<base>-idx.m"): 4096-byte blocks; every stream starts at
//     byte 0 of a block of its own (posting_stream.h has the records).
//
// Keys: CodePointToSlot for characters (0..84148), 88065 + g for variant
// group g, so groups 0..11934 have keys.
#include <cstdint>
#include <vector>

namespace vesk {

inline constexpr std::uint32_t kIndexKeys = 100000;

inline constexpr std::uint64_t kFirstBlockTableOffset = 0;
inline constexpr std::uint64_t kPageCountTableOffset = 400000;
inline constexpr std::uint64_t kOccurrenceTableOffset = 600000;
inline constexpr std::uint64_t kLastPageTableOffset = 1000000;
// The key tables end, and the block links start, here.
inline constexpr std::uint64_t kIndexTablesSize = 1400000;

inline constexpr std::int32_t kNoFirstBlock = -1;
inline constexpr std::uint32_t kNoNextBlock = 0xFFFFFFFF;
inline constexpr std::uint32_t kPostingBlockSize = 4096;

inline constexpr std::uint32_t kFirstVariantKey = 88065;
inline constexpr std::uint32_t kVariantGroupKeys = kIndexKeys - kFirstVariantKey; // 11935

// The variable-length number of the posting data (page deltas and
// positions): 1 byte 0xxxxxxx below 0x80, 2 bytes 10xxxxxx byte below
// 0x4000, 3 bytes 11xxxxxx byte byte up to kMaxPostingNumber.
inline constexpr std::uint32_t kMaxPostingNumber = 0x3FFFFF; // 4194303

// Appends v, which the caller has checked is at most kMaxPostingNumber.
inline void AppendPostingNumber(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    if (v < 0x80) {
        out.push_back(static_cast<std::uint8_t>(v));
    } else if (v < 0x4000) {
        out.push_back(static_cast<std::uint8_t>(0x80 | (v >> 8)));
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xC0 | (v >> 16)));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
}

} // namespace vesk
