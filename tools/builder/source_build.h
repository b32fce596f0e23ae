#pragma once
// The one way from a source folder on disk into the builder, taken by
// vesk-build and by vesk-import --build. List checks the whole source as
// ReadSourceCorpus would (contents, volume folders, every page file's kind
// and size, the variant table) but holds only the page files' names; Write
// then reads the pages one at a time while the data folder is written. The
// builder's memory is thus the buffers' budget (WriteOptions::bufferBytes)
// and the contents, whatever the size of the corpus.
//
// The two steps are apart so that a caller can check the source before it
// creates or locks the output folder (a bad source leaves nothing behind).
#include "builder/builder.h"

#include <filesystem>
#include <string>

namespace vesk::build {

struct SourceBuildOptions {
    SourceOptions source;
    // A variant table that replaces the source's yitizi.txt (empty: the
    // source's own, or none).
    std::filesystem::path variants;
};

class SourceBuild {
public:
    // Lists sourceDir (and reads options.variants when given). False with a
    // one-line error naming the file and the problem.
    bool List(const std::filesystem::path& sourceDir, const SourceBuildOptions& options, std::string& error);

    // Writes the data folder of the listed source into outDir (which must
    // exist), as WriteDataFolder does; report.warnings holds the lines the
    // caller prints. Call once, after a successful List.
    bool Write(const std::filesystem::path& outDir, const WriteOptions& options, BuildReport& report,
               std::string& error, const ProgressFn& progress = {}) const;

private:
    SourceCorpus m_corpus;
};

} // namespace vesk::build
