#pragma once
// One search, from the keyword as typed to the records a result list shows:
// the road every searcher takes (the search pane, vesk-tool search, kwic and
// stats, the concordance window, the benches), so each answers the same.
//
//   keyword as typed
//     -> prepared (code-point forms replaced, excluded terms split off, the
//        keyword checked: PrepareKeywordQuery)  -> refused, with the reason
//     -> the layer's index searched, pages holding an excluded term dropped
//        (RunKeywordQuery)
//     -> the pages placed in the scope (BuildResults, or every category)
//     -> records, totals, the keyword the hit pages mark, the excluded terms
//
// The engine's pages and counts are not copied: the outcome views the
// index's own result arrays, valid until that index searches again, closes
// or goes away. Only the records are new.
//
// Two ways in:
// - Search: an index already open (and contents already loaded), as the
//   search pane keeps them between searches;
// - FolderSearch: a data folder opened for the search, in the order the
//   tools need: a refused keyword opens nothing, the layer's index opens
//   before the search and the contents load after it (not at all for
//   SearchScope::PagesOnly).
#include "contents/contents_model.h"
#include "engine/index.h"
#include "engine/search_result.h"
#include "query/keyword_query.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesk {

// Where the pages found are listed as records.
struct SearchScope {
    enum class Kind {
        AllCategories, // every page, named within its own category, in page identifier order
        WholeCorpus,   // the pages of every category, named within it, by page number
                       // (BuildResultsInCategories: the search pane's whole-corpus scope)
        Record,        // the pages inside the node of a contents record, by page number
        Node,          // the pages inside node, by page number (node from the contents searched)
        PagesOnly,     // no records: the engine's pages and counts alone
    };
    Kind kind = Kind::AllCategories;
    std::size_t record = 0; // Record: the contents record slot (1 .. records - 1)
    const ContentsNodeTag* node = nullptr; // Node

    static SearchScope AllCategories() { return {}; }
    static SearchScope WholeCorpus() { return {Kind::WholeCorpus, 0, nullptr}; }
    static SearchScope OfRecord(std::size_t slot) { return {Kind::Record, slot, nullptr}; }
    static SearchScope OfNode(const ContentsNodeTag* node) { return {Kind::Node, 0, node}; }
    static SearchScope PagesOnly() { return {Kind::PagesOnly, 0, nullptr}; }
};

struct SearchRequest {
    // As typed: U+0020 or U+3000 between terms, code-point forms ("U+4E00",
    // "&#x4E00;"), "-term" for a term whose pages are left out.
    std::u16string keyword;
    bool useOr = false;
    bool useVariants = false;
    // The index type CIndex::Open takes (kIndexWhole, kIndexMain,
    // kIndexAnnotations); read by FolderSearch only.
    int layer = kIndexWhole;
    SearchScope scope;
};

enum class SearchStatus {
    Done,       // searched and listed
    Refused,    // the keyword cannot be searched (refusal says why): nothing searched or opened
    NoIndex,    // the layer's index did not open (reported by CIndex::Open)
    NoContents, // searched, but the contents did not load (reported by LoadContents): no records
    NoRecord,   // searched, but the scope's record or node is not in the contents: no records
};

struct SearchOutcome {
    SearchStatus status = SearchStatus::Done;
    std::optional<KeywordRefusal> refusal; // Refused: why
    // The terms to find as prepared (U+0020 between them); set when refused
    // too, unless a code-point form or a lone "-" stopped the reading. What
    // DiagnoseKeyword reads to tell why a keyword may find nothing.
    std::u16string find;
    // The terms to find as the engine left them (U+3000 between them): the
    // keyword the hit pages mark. Empty unless searched.
    std::u16string markedKeyword;
    // The excluded terms without their "-", U+0020 between them, as
    // prepared (set when refused too, like find); empty when none.
    std::u16string excluded;
    // The engine's answer, in its order: each page and the places of the
    // terms to find on it. Views into the index's result arrays; empty
    // unless searched.
    std::span<const std::uint32_t> pages;
    std::span<const std::uint32_t> counts;
    // The scope's node (the root for AllCategories and WholeCorpus); null
    // for PagesOnly and when the record has no node.
    const ContentsNodeTag* scopeNode = nullptr;
    // The records in the scope, and the sum of their counts (32-bit, as the
    // result list's summary counts them).
    std::vector<SearchNodeTag> records;
    std::int32_t places = 0;

    bool Searched() const { return status == SearchStatus::Done || status == SearchStatus::NoContents ||
                                   status == SearchStatus::NoRecord; }
};

// Searches request on an open index (a closed one finds nothing) and lists
// the records in contents; contents may be null for SearchScope::PagesOnly.
// request.layer is not read: the index is the layer. A refused keyword
// leaves the index's result arrays as they were.
SearchOutcome Search(CIndex& index, const ContentsModel* contents, const SearchRequest& request);

// The node of a contents record slot as a scope (the first node equal to the
// record); null when the slot holds no record.
const ContentsNodeTag* ScopeNodeOfRecord(const ContentsModel& contents, std::size_t slot);

// Every page of pages (parallel to counts), in page identifier order, each
// named within the category that holds it; a page outside every category
// keeps only its identifier and count.
std::vector<SearchNodeTag> RecordsOfAllCategories(const ContentsModel& contents,
                                                  std::span<const std::uint32_t> pages,
                                                  std::span<const std::uint32_t> counts);

// A data folder searched: owns the index and contents it opens, which the
// outcome's views and nodes point into. One FolderSearch runs one search at a
// time; run again, it reopens.
class FolderSearch {
public:
    SearchOutcome Run(const std::filesystem::path& folder, const SearchRequest& request);

    // What the last Run opened and searched (its hit pages, the contents).
    CIndex& Index() { return m_index; }
    const CIndex& Index() const { return m_index; }
    const ContentsModel& Contents() const { return m_contents; }

private:
    CIndex m_index;
    ContentsModel m_contents;
};

} // namespace vesk
