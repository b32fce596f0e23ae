#include "shelf_compare/member_anchor.h"

#include "compare/layer_texts.h"
#include "compare/measure.h"
#include "engine/index.h"
#include "textstore/utf8_decode.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vesk::bench {
namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Search(CIndex& index, const Query& q)
{
    std::u16string keyword = Utf8ToUtf16(q.keyword);
    if (q.useOr)
        index.SearchOr(keyword, q.useVariants);
    else
        index.SearchAnd(keyword, q.useVariants);
}

} // namespace

bool MemberAnchor::Prepare(const fs::path& member, const fs::path& work, bool reuse, double& buildSeconds,
                           std::string& problem)
{
    m_member = member;
    m_table = work / "anchor-whole.db";
    const fs::path stamp = work / "anchor-whole.generation";
    // The table is current when built from the member's present generation.
    const std::string marker = FileBytes(member / "vesk-generation");
    if (marker.empty()) {
        problem = member.string() + ": no generation marker";
        return false;
    }
    std::error_code ec;
    fs::create_directories(work, ec);
    buildSeconds = -1;
    if (!reuse || FileBytes(stamp) != marker || !fs::exists(m_table)) {
        fs::remove(stamp, ec);
        const double start = NowMs();
        if (!Fts5Peer::Build(
                m_table, [&](const Fts5Peer::PageSink& add) { return ForEachLayerLine(member, kIndexWhole, add); },
                problem)) {
            problem = "FTS5 table of " + member.string() + ": " + problem;
            return false;
        }
        buildSeconds = (NowMs() - start) / 1e3;
        std::ofstream out(stamp, std::ios::binary);
        out << marker;
        if (!out.flush()) {
            problem = "cannot write " + stamp.string();
            return false;
        }
    }
    return m_fts5.Open(m_table, problem);
}

AnchorFigures MemberAnchor::Measure(const Query& q, int runs, int peerRuns)
{
    AnchorFigures figures;
    CIndex index;
    if (index.Open(m_member, "Index", kIndexWhole) != 1) {
        figures.ok = false;
        figures.check = "member index does not open";
        return figures;
    }
    Search(index, q); // untimed: the page cache warm
    std::vector<double> wall;
    for (int r = 0; r < runs; ++r) {
        const double start = NowMs();
        Search(index, q);
        wall.push_back(NowMs() - start);
    }
    figures.vesk = {Median(wall), Percentile(wall, 0.95)};
    std::vector<std::uint32_t> ours(index.m_arrPages.begin(), index.m_arrPages.end());
    std::sort(ours.begin(), ours.end());
    figures.pages = ours.size();

    const std::vector<PeerTerm> terms = PeerTerms(q, index);
    if (terms.empty()) {
        figures.check = "no FTS5 form";
        return figures;
    }
    std::vector<std::string> params;
    const std::string sql = Fts5Peer::Statement(terms, q.useOr, params);
    Found found;
    std::string error;
    wall.clear();
    for (int r = -1; r < peerRuns; ++r) { // run -1 untimed
        const double start = NowMs();
        if (!m_fts5.Run(sql, params, found, error)) {
            figures.ok = false;
            figures.check = "FTS5: " + error;
            return figures;
        }
        if (r >= 0)
            wall.push_back(NowMs() - start);
    }
    figures.fts5 = {Median(wall), Percentile(wall, 0.95)};
    // "*" spans any gap in FTS5's GLOB: a superset of the engine's pages.
    const bool superset = std::any_of(terms.begin(), terms.end(), HasGap);
    if (superset)
        figures.ok = std::includes(found.pages.begin(), found.pages.end(), ours.begin(), ours.end());
    else
        figures.ok = found.pages == ours;
    figures.check = figures.ok ? (superset ? "ok (FTS5 superset)" : "ok")
                               : "FTS5 pages differ (" + std::to_string(found.pages.size()) + ")";
    return figures;
}

} // namespace vesk::bench
