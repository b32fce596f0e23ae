#include "builder/source_build.h"

namespace vesk::build {

bool SourceBuild::List(const std::filesystem::path& sourceDir, const SourceBuildOptions& options,
                       std::string& error)
{
    return ListSourceCorpus(sourceDir, m_corpus, error, options.source) &&
           (options.variants.empty() || ReadVariantTable(options.variants, m_corpus, error));
}

bool SourceBuild::Write(const std::filesystem::path& outDir, const WriteOptions& options, BuildReport& report,
                        std::string& error, const ProgressFn& progress) const
{
    return WriteDataFolder(m_corpus, outDir, report, error, progress, options);
}

} // namespace vesk::build
