#pragma once
// The contents file "kav.dir" (engine/contents_format.h): one record per
// contents node in depth-first order, levels 1 to 3. A category's or work's range spans its volumes; one without volumes has
// docNo 0, curFileName 0 and docID one past the pages before it.
#include "builder/builder.h"
#include "builder/output_file.h"
#include "engine/contents_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::build {

struct ContentsRecord {
    std::u16string name;
    std::int32_t level = 0;
    std::int32_t docID = 0;
    std::int32_t docNo = 0;
    std::uint16_t curFileName = 0;
};

// Checks the contents tree (levels, names, volumes and their page numbers)
// and computes the records. False with a one-line error naming the node.
bool MakeContentsRecords(const SourceCorpus& corpus, std::vector<ContentsRecord>& records,
                         std::string& error);

bool WriteContents(const std::vector<ContentsRecord>& records, OutputFile& file,
                   std::string& error);

} // namespace vesk::build
