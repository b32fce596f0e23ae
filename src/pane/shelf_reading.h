#pragma once
// What the search pane keeps while a shelf is open in place of a data
// folder: the shelf, its merged contents, its search and the last search's
// records with the member of each, and one page store per member, opened the
// first time a page of that member is shown (under the member's check, so a
// member rebuilt since the shelf was opened is refused, not read mixed).
#include "engine/index.h"
#include "engine/search_result.h"
#include "query/search_pipeline.h"
#include "shelf/shelf.h"
#include "shelf/shelf_contents.h"
#include "shelf/shelf_search.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

class ShelfReading {
public:
    // Opens the shelf in folder and loads its merged contents. False with
    // problem set (one line naming the manifest or the member's folder).
    bool Open(const std::filesystem::path& folder, std::string& problem);

    const Shelf& GetShelf() const { return m_shelf; }
    const ShelfContents& Contents() const { return m_contents; }

    // Searches the members request reaches and answers as a data folder's
    // search does: the records of every member one after another (in the
    // shelf's order) and the places summed (held at the 32-bit summary's
    // limit). The member of each record is kept (RecordMember). A member
    // that fails is reported and the answer holds no records.
    SearchOutcome Search(const SearchRequest& request, const ShelfNode* scope);
    std::size_t RecordMember(std::size_t record) const
    {
        return record < m_recordMembers.size() ? m_recordMembers[record] : 0;
    }

    const std::vector<std::size_t>& RecordMembers() const { return m_recordMembers; }

    // The page store (the whole-text index) of member, opened at the first
    // call; null after reporting when the member is refused.
    CIndex* MemberIndex(std::size_t member);

    // The scope chosen in the tree (null before any choice) and the volume
    // being read (its first part; member 0 and no node before any).
    const ShelfNode* Scope() const { return m_scope; }
    void SetScope(const ShelfNode* node) { m_scope = node; }
    const ShelfNodePart& ReadingVolume() const { return m_reading; }
    void SetReadingVolume(const ShelfNodePart& part) { m_reading = part; }

    // The nearest volume in a member after (forward) or before the member
    // being read: the first volume of that member, or the last going back.
    std::optional<ShelfNodePart> VolumeBeyond(bool forward) const;

    // The member of the hit page shown last (the row chosen).
    std::size_t HitMember() const { return m_hitMember; }
    void SetHitMember(std::size_t member) { m_hitMember = member; }

    // The member whose page the text view shows last (hit or volume page).
    std::size_t ShownMember() const { return m_shownMember; }
    void SetShownMember(std::size_t member) { m_shownMember = member; }

private:
    Shelf m_shelf;
    ShelfContents m_contents;
    std::unique_ptr<ShelfSearch> m_search;
    std::vector<std::size_t> m_recordMembers;
    std::vector<std::unique_ptr<CIndex>> m_pageStores;
    std::size_t m_shownMember = 0;
    std::size_t m_hitMember = 0;
    const ShelfNode* m_scope = nullptr;
    ShelfNodePart m_reading;
};

} // namespace vesk
