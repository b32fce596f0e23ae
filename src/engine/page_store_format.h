#pragma once
// The page store's layout: what the builder writes and the page list
// (textstore/file_list.h) reads.
//
//   "<base>-fl.h"   directory := header entry*
//     header := i32 page count, i32 name width N (1..260; the builder writes
//               100), byte[260] label (ASCII, NUL-padded; never read)
//     entry  := byte[N] name "folder\NNNN.htm" (NUL-padded), u32 end,
//               u32 length                         -- at 268 + i * (N + 8)
//   "<base>-fl.cnt" the pages' bytes one after another, each XOR 0x5A;
//               page i is [end - length, end)
// All numbers little-endian; both files stay below 2 GiB (offsets are 32-bit).
#include <cstdint>
#include <string_view>

namespace vesk {

inline constexpr std::uint32_t kPageStoreHeaderSize = 268;
inline constexpr std::int32_t kPageStoreMaxNameWidth = 260;
inline constexpr std::int32_t kPageStoreNameWidth = 100;
inline constexpr std::uint8_t kPageStoreContentKey = 0x5A;
inline constexpr std::int64_t kPageStoreMaxFileSize = 0x7FFFFFFF;
inline constexpr std::string_view kPageStoreLabel = "vesk page store 1";

// The bytes of an entry besides its name: u32 end, u32 length.
inline constexpr std::int32_t kPageStoreEntryNumbers = 8;

} // namespace vesk
