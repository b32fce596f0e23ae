#pragma once
// Finds annotations written between brackets in running text, as plain-text
// files (with "（…）" and "〔…〕" by default) and Kanripo files ("(…)") write
// them. Pairs nest; a nested pair belongs to the outermost note. A closing
// bracket without its opener, one that closes another kind of bracket, and
// an opener never closed within its paragraph are warnings naming the line
// (kind unbalanced-bracket); the bracket is then text like any other
// character (an unclosed note's text becomes main text again), and the rest
// is read as usual.
#include "import/import_problems.h"
#include "import/volume_text.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::import {

struct BracketPair {
    std::string open, close;  // one character each, UTF-8
};

// The pairs of a --note-brackets value: its characters taken two by two.
// False when the value has an odd number of characters.
bool ParseBracketPairs(std::string_view value, std::vector<BracketPair>& pairs);

class NoteSplitter {
public:
    // keepBrackets: the brackets are shown as part of the note (plain text);
    // otherwise they are markup and dropped, as is dropMark inside a note
    // (Kanripo's "/" between the two columns of a double-line note).
    NoteSplitter(std::vector<BracketPair> pairs, bool keepBrackets, Problems& problems,
                 std::string dropMark = {});

    // One line's text (without its line end) into out as text and note runs.
    void Feed(std::string_view text, int line, VolumeTextBuilder& out);
    // The paragraph ends: a note still open was no note (a warning).
    void EndParagraph(VolumeTextBuilder& out);
    bool InNote() const { return !m_open.empty(); }

private:
    struct Open {
        std::size_t pair;
        int line;
        std::size_t token;  // the first token the note may have
    };
    Problems& m_problems;
    std::vector<BracketPair> m_pairs;
    bool m_keepBrackets;
    std::string m_dropMark;
    std::vector<Open> m_open;
    std::array<bool, 256> m_firstBytes{};  // the first bytes of the brackets and the drop mark
};

} // namespace vesk::import
