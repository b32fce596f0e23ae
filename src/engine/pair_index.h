#pragma once
// The pair index: an optional file beside one index layer that lists, for
// every two characters standing side by side (positions p and p + 1), the
// pages and positions p where they do. A phrase is then found from the
// streams of a few of its pairs, which are far shorter than the streams of
// its characters. The file is a cache of what the posting streams say: a
// layer answers the same without it, and it is used only when it belongs to
// the folder's build (an optional file, docs/formats.md) and a stream's
// checksum holds.
//
// The file's layout is in pair_file_format.h.
#include "engine/mapped_file.h"
#include "engine/pair_file_format.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vesk {

// The two keys of a pair: the character at p and the one at p + 1.
struct PairKeys {
    std::uint32_t keyA = 0;
    std::uint32_t keyB = 0;
};

// One pair's stream, found and checked.
struct PairStream {
    std::span<const std::uint8_t> marks;   // M marks of 8 bytes
    std::span<const std::uint8_t> records; // the R records
    std::uint32_t recordCount = 0;
    std::uint32_t markStride = 0;
};

class PairIndex {
public:
    // Maps folder/name when it is a pair file of the folder's build
    // (OptionalFileIsCurrent against markerBytes, the generation marker the
    // folder was checked with); false (and closed) otherwise.
    bool Open(const std::filesystem::path& folder, const std::string& name, std::string_view markerBytes);
    void Close();
    bool IsOpen() const { return m_map.IsOpen(); }

    // The stream of the pair (keyA, keyB), false when the file lists no such
    // pair or its stream is damaged (bounds or checksum).
    bool Find(std::uint32_t keyA, std::uint32_t keyB, PairStream& stream) const
    {
        return Lookup(keyA, keyB, stream) == PairLookup::Found;
    }
    // The same, telling a pair the file does not list (it never stands side
    // by side) from one whose entry or stream is damaged.
    enum class PairLookup { Found, Absent, Damaged };
    PairLookup Lookup(std::uint32_t keyA, std::uint32_t keyB, PairStream& stream) const;
    // The streams of several pairs at once, each as Find gives it, their
    // checksums computed two at a time (a phrase's pairs are all read, and
    // checking a frequent pair's stream is a good part of its search).
    // False when any pair is not listed or is damaged.
    bool FindAll(std::span<const PairKeys> keys, std::span<PairStream> streams) const;

    // True when the file carries key checksums (version 2, its table within
    // the file), so that KeyListIsSound can vouch for an absent pair.
    bool HasKeyChecksums() const { return m_nKeyChecksumsOffset != 0; }
    // True when the list of first key keyA (its first[] bounds and entries)
    // is as the builder wrote it: a pair (keyA, b) that Lookup calls absent
    // then never stands side by side. Reads the whole list: a caller checks
    // each key once per search.
    bool KeyListIsSound(std::uint32_t keyA) const;

    // For checking: the number of pairs and the entries of first key a.
    std::uint64_t PairCount() const { return m_nPairs; }
    std::span<const std::uint8_t> Bytes() const { return m_map.Bytes(); }

private:
    // A pair's entry found and its stream within the file, not yet checked.
    struct LocatedStream {
        PairChecksumInput input;
        std::uint64_t checksum = 0; // the checksum the entry gives
    };
    PairLookup Locate(std::uint32_t keyA, std::uint32_t keyB, LocatedStream& located) const;
    // The stream of a located pair whose checksum holds, its marks checked.
    PairLookup Unpack(const LocatedStream& located, PairStream& stream) const;

    MappedFile m_map;
    std::uint64_t m_nPairs = 0;
    std::uint64_t m_nEntriesOffset = 0;
    std::uint64_t m_nKeyChecksumsOffset = 0; // 0: none (version 1, or its field damaged)
    std::uint32_t m_nStride = 0;
};

} // namespace vesk
