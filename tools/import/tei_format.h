#pragma once
// A TEI P5 file into one work, read with libxml2's streaming reader (the
// document is never held as a tree), in the shapes the large canon
// collections write (docs/importing.md, "TEI P5"):
//   titleStmt/title        the work's name: one typed "subordinate", else a
//                          Chinese (xml:lang zh…) one without the collection's
//                          prefix and number, else the first juan's heading,
//                          else one mostly of CJK characters
//   milestone unit="juan", cb:juan fun="open", ab type="juan" subtype="open"
//                          start a volume (a juan); a milestone and a cb:juan
//                          of one number are one juan; text before the first
//                          goes into it; named by its heading (cb:jhead or the
//                          ab) without the work's name, else 卷 and its number
//   without juan markers   a volume per top-level div, named by its first
//                          head (else n, else 卷 and its number); text before
//                          the first div is 卷首, a file without divs 全一卷
//   head, cb:jhead         a heading; p ab lg l item ...: paragraphs; l, lb: line ends
//   pb                     a page break, its n in the page title; a volume that
//                          begins inside a page keeps that page's name
//   note (in the text)     annotation text
//   back, cb:mulu, fw      never text; app: the lem is text, each rdg left out;
//                          choice: corr/reg/expan are text, sic/orig/abbr left out
//   g                      the mapped character of its char/glyph (mapping
//                          standard, unicode, normalized/normal_unicode, untyped;
//                          "U+XXXX" values decoded; PUA never); else its own
//                          text; else the placeholder 〓
// Whitespace that holds a line end is the file's layout and is dropped;
// other runs of blanks become one space. A file without juan markers is
// held until its end (it is cut at its divs then); one with them is handed
// on a juan at a time.
#include "import/import_problems.h"
#include "import/volume_text.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vesk::import {

struct TeiVolume {
    std::string name;
    int line = 0;  // where the name comes from
    VolumeText text;
};

struct TeiWork {
    std::string title;
    int titleLine = 0;
};

struct TeiOptions {
    // The notes of <back> that point at an anchor of the text become
    // annotations at that anchor, and each rdg of an app an annotation
    // after its lemma (--tei-notes annot); otherwise both are left out.
    bool notesAsAnnotations = false;
};

using TeiVolumeSink = std::function<bool(TeiVolume&& volume, const TeiWork& work, std::string& problem)>;

// Reads file and hands each volume to sink as soon as it is complete (the
// header, and so the title, comes before the first). Malformed XML is an
// error in problems (kind malformed-xml), a file without text a warning
// (empty-file). False on an error or when the sink fails (its problem
// then in sinkProblem).
bool ReadTeiFile(const std::filesystem::path& file, const TeiOptions& options, TeiWork& work,
                 const TeiVolumeSink& sink, Problems& problems, std::string& sinkProblem);

} // namespace vesk::import
