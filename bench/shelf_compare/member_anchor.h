#pragma once
// The anchor of the shelf benchmark: one member searched alone by the engine
// in process, beside SQLite FTS5's whole-text trigram table of the same pages
// (compare/fts5_peer.h), the pages each finds checked against the other's.
#include "compare/fts5_peer.h"
#include "compare/query.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace vesk::bench {

struct Spread {
    double median = -1, p95 = -1; // ms; -1 when not measured
};

struct AnchorFigures {
    Spread vesk, fts5;
    std::size_t pages = 0;
    std::string check; // empty when not measured
    bool ok = true;
};

class MemberAnchor {
public:
    // Opens the member's FTS5 table in work, built first from the member's
    // whole-text layer unless reuse is set and the table there was built from
    // the member's current generation. buildSeconds is -1 when reused.
    bool Prepare(const std::filesystem::path& member, const std::filesystem::path& work, bool reuse,
                 double& buildSeconds, std::string& problem);
    const std::filesystem::path& Table() const { return m_table; }

    // Whole-text queries only (the table holds the whole text): each side from
    // an index or table opened for the query, one untimed run first.
    AnchorFigures Measure(const Query& query, int runs, int peerRuns);

private:
    std::filesystem::path m_member, m_table;
    Fts5Peer m_fts5;
};

} // namespace vesk::bench
