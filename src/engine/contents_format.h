#pragma once
// The contents file "kav.dir": what the builder writes and the contents model
// (contents/contents_model.h) reads. No header; one record per contents node
// in depth-first order, little-endian:
//   0   200  name, UTF-16LE, NUL-terminated inside the field (at most 99 units)
//   200 4    i32 level (1 category, 2 work, 3 volume; readers take 1..19)
//   204 4    i32 docID: 1-based page-store entry of the first page of the range
//   208 4    i32 docNo: number of pages in the range
//   212 2    u16 curFileName: page number of the range's first page
//   214 2    zero
// Readers place records in slots 1 .. 9999 (slot 0 stays empty).
#include <cstddef>
#include <cstdint>

namespace vesk {

inline constexpr std::size_t kContentsRecordSize = 216;
inline constexpr std::size_t kContentsNameUnits = 100; // the field, with its NUL
inline constexpr std::size_t kContentsMaxNameUnits = kContentsNameUnits - 1;
inline constexpr std::size_t kContentsLevelOffset = 200;
inline constexpr std::size_t kContentsDocIdOffset = 204;
inline constexpr std::size_t kContentsDocNoOffset = 208;
inline constexpr std::size_t kContentsFileNameOffset = 212;

inline constexpr std::size_t kContentsSlots = 10000;
inline constexpr std::size_t kContentsMaxRecords = kContentsSlots - 1;
inline constexpr std::int32_t kContentsMaxLevel = 19;

} // namespace vesk
