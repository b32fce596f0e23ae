#include "import/import_run.h"

#include "import/chinese_numerals.h"
#include "import/input_tree.h"
#include "import/kanripo_catalog.h"
#include "import/kanripo_format.h"
#include "import/source_corpus_writer.h"
#include "import/tei_format.h"
#include "import/text_decoding.h"
#include "import/text_format.h"
#include "builder/source_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <span>

namespace vesk::import {
namespace {

namespace fs = std::filesystem;

// A file read whole, when it is a regular file (never blocking on a FIFO
// or reading a device) of at most kMaxInputFileBytes.
bool ReadBytes(const fs::path& path, std::string& bytes, std::string& error)
{
    std::string problem;
    if (!build::ReadSourceFile(path, kMaxInputFileBytes, bytes, problem)) {
        error = "the file " + problem;
        return false;
    }
    return true;
}

// The file's text as UTF-8; false with the problem's kind and message.
bool ReadDecoded(const fs::path& path, const std::string& encoding, std::string& text, Problems& problems)
{
    std::string bytes, problem;
    if (!ReadBytes(path, bytes, problem)) {
        Fail(problems, "cannot-read", 0, problem);
        return false;
    }
    if (!DecodeText(bytes, encoding, text, problem)) {
        // The line of the offset, counted in line feeds before it.
        int line = 0;
        if (problem.starts_with("byte offset ")) {
            const std::size_t offset = std::strtoull(problem.c_str() + 12, nullptr, 10);
            line = 1 + static_cast<int>(std::count(bytes.begin(),
                                                    bytes.begin() + static_cast<std::ptrdiff_t>(
                                                                        std::min(offset, bytes.size())),
                                                    '\n'));
        }
        Fail(problems, "not-decodable", line, problem);
        return false;
    }
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        // Read as UTF-8, the NUL is a byte of the file; converted, only its
        // line can be named.
        const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
        const bool asIs = !utf16 && (encoding.empty() || encoding == "utf-8" || encoding == "UTF-8");
        const std::size_t raw = bytes.find('\0');
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
        Fail(problems, "nul-character", line,
             (asIs ? "byte offset " + std::to_string(raw) + ": " : std::string()) +
                 "a NUL character in the text (UTF-16 without a byte-order mark? give --encoding)");
        return false;
    }
    return true;
}

// "卷一" from the number at the end of a juan file's name ("KR1a0001_001"), "卷首" for 0.
std::string JuanName(const std::string& stem)
{
    const std::size_t underscore = stem.rfind('_');
    if (underscore == std::string::npos || underscore + 1 >= stem.size())
        return stem;
    int number = 0;
    for (std::size_t i = underscore + 1; i < stem.size(); ++i) {
        if (stem[i] < '0' || stem[i] > '9' || number > 99999)
            return stem;
        number = number * 10 + (stem[i] - '0');
    }
    return number == 0 ? "卷首" : "卷" + ChineseNumeral(number);
}

// The text a juan file belongs to: its name without "_NNN".
std::string TextIdOf(const fs::path& file)
{
    const std::string stem = file.stem().string();
    const std::size_t underscore = stem.rfind('_');
    return underscore == std::string::npos ? stem : stem.substr(0, underscore);
}

class Importer {
public:
    Importer(const ImportOptions& options, const fs::path& dir, const ImportHooks& hooks, ImportReport& report)
        : m_options(options), m_hooks(hooks), m_report(report),
          m_writer(dir, [this](Problem&& problem) { Report(std::move(problem)); })
    {
        m_paginate.pageChars = options.pageChars;
        m_paginate.keepLines = options.keepLines;
        m_text.noteBrackets = options.noteBrackets;
        m_text.pageBreak = options.pageBreak;
        if (options.shelf)
            m_writer.SplitIntoMembers();
    }

    bool Run(std::string& error)
    {
        std::vector<std::vector<InputFile>> all;
        std::vector<int> depths;
        const std::string extension = m_options.format == Format::Tei ? ".xml" : ".txt";
        const int maxDepth = m_options.format == Format::Tei ? 1 : 2;
        for (const fs::path& input : m_options.inputs) {
            all.emplace_back();
            depths.push_back(0);
            std::string problem;
            Problems skipped;
            const ScanRules rules{extension, maxDepth, m_options.allowOutsideLinks};
            const bool scanned = ScanInput(input, rules, all.back(), depths.back(), skipped, problem);
            for (Problem& entry : skipped)
                Report(std::move(entry));
            if (!scanned) {
                Report({Severity::Error, "input-tree", {}, 0, problem});
                all.back().clear();
            }
            m_total += all.back().size();
        }
        if (!m_options.category.empty()) {
            for (std::size_t k = 0; k < all.size(); ++k)
                if (depths[k] == maxDepth)
                    Report({Severity::Warning, "category-unused", m_options.inputs[k].string(), 0,
                            "has category folders; --category is not used for it"});
        }
        Progress();
        for (std::size_t k = 0; k < all.size(); ++k)
            if (!ImportInput(m_options.inputs[k], all[k], depths[k], maxDepth, error))
                return Fatal(error);
        std::string variants;
        if (!m_options.variants.empty() && !ReadBytes(m_options.variants, variants, error)) {
            error = m_options.variants.string() + ": " + error;
            return Fatal(error);
        }
        m_report.volumes = m_writer.volumes();
        m_report.pages = m_writer.pages();
        CheckFitsOneDataFolder();
        if (m_writer.volumes() == 0 && m_report.errors == 0)
            Report({Severity::Error, "nothing-to-import", {}, 0, "nothing to import: no volume was found"}, true);
        if (m_hidden > 0 && m_hooks.problem)
            m_hooks.problem({Severity::Warning, "more-problems", {}, 0,
                             std::to_string(m_hidden) + " more problem(s) not listed"});
        if (m_report.errors > 0) {
            error = std::to_string(m_report.errors) + " error(s)" +
                    (m_report.warnings > 0 ? ", " + std::to_string(m_report.warnings) + " warning(s)" : "") +
                    "; nothing was written";
            return false;
        }
        if (!m_writer.Finish(variants, error))
            return Fatal(error);
        m_report.members = m_writer.members();
        return true;
    }

private:
    // The contents must fit one data folder's records; an import that needs
    // more fails with the limit and the exact count (the writer counted on
    // without writing once the limit was passed).
    void CheckFitsOneDataFolder()
    {
        if (!m_writer.TooManyRecords())
            return;
        Report({Severity::Error, "too-many-records", {}, 0,
                "the contents need " + std::to_string(m_writer.records()) +
                    " records (categories, works and volumes); one data folder holds at most " +
                    std::to_string(kMaxContentsNodes)},
               true);
    }

    // A failure that ends the import at once (the output cannot be written).
    bool Fatal(std::string& error)
    {
        ++m_report.errors;
        if (m_hooks.problem)
            m_hooks.problem({Severity::Error, "write-failed", {}, 0, error});
        error = "nothing was written";
        return false;
    }

    // Passes the problem on, up to kMaxReported of them; always: one about
    // the import as a whole, passed on in any case.
    void Report(Problem problem, bool always = false)
    {
        if (m_options.strict)
            problem.severity = Severity::Error;
        if (problem.severity == Severity::Error) {
            ++m_report.errors;
            m_writer.StopWriting();
        } else {
            ++m_report.warnings;
        }
        if (m_reported >= kMaxReported && !always) {
            ++m_hidden;
            return;
        }
        ++m_reported;
        if (m_hooks.problem)
            m_hooks.problem(problem);
    }

    // Passes on what a reader found in file; true when none is an error.
    bool ReportAll(Problems& problems, const fs::path& file)
    {
        bool ok = true;
        for (Problem& problem : problems) {
            ok &= problem.severity != Severity::Error;
            problem.file = file.string();
            Report(std::move(problem));
        }
        problems.clear();
        return ok;
    }

    void Progress()
    {
        if (m_hooks.progress)
            m_hooks.progress(m_done, m_total);
    }

    std::string CategoryOf(const fs::path& input, const InputFile& file, int depth, int maxDepth) const
    {
        // Kanripo texts go where the catalog puts them, unless --category says otherwise.
        if (m_options.format == Format::Kanripo && m_options.category.empty())
            if (const auto category = KanripoCategory(TextIdOf(file.path)))
                return *category;
        if (depth == maxDepth)
            return file.folders.front();
        if (!m_options.category.empty())
            return m_options.category;
        return DisplayName(InputNamePath(input), !fs::is_directory(input));
    }

    bool ImportInput(const fs::path& input, const std::vector<InputFile>& files, int depth, int maxDepth,
                     std::string& error)
    {
        // Juan files of one Kanripo text are read together, as one work.
        std::size_t k = 0;
        while (k < files.size()) {
            const InputFile& file = files[k];
            m_writer.Category(CategoryOf(input, file, depth, maxDepth), {input.string(), 0});
            bool ok = true;
            switch (m_options.format) {
            case Format::Text:
                ok = ImportTextFile(input, file, depth, error);
                ++k;
                break;
            case Format::Tei:
                ok = ImportTeiFile(file, error);
                ++k;
                break;
            case Format::Kanripo: {
                std::size_t end = k + 1;
                while (end < files.size() && files[end].folders == file.folders &&
                       TextIdOf(files[end].path) == TextIdOf(file.path))
                    ++end;
                ok = ImportKanripoText(std::span(files).subspan(k, end - k), error);
                k = end;
                break;
            }
            }
            if (!ok)
                return false;
        }
        return true;
    }

    void Counted()
    {
        ++m_done;
        ++m_report.files;
        Progress();
    }

    bool ImportTextFile(const fs::path& input, const InputFile& file, int depth, std::string& error)
    {
        const std::string work = depth == 0 ? DisplayName(InputNamePath(input), !fs::is_directory(input)) : file.folders.back();
        m_writer.Work(work, {file.path.parent_path().string(), 0});
        std::string text;
        VolumeText volume;
        const bool read = ReadDecoded(file.path, m_options.encoding, text, m_problems) &&
                          ReadTextVolume(text, m_text, volume, m_problems);
        const bool ok = ReportAll(m_problems, file.path) && read;
        Counted();
        if (!ok || !volume.hasText)
            return true;
        return m_writer.Volume(file.name, {file.path.string(), 0}, volume, m_paginate, error);
    }

    bool ImportTeiFile(const InputFile& file, std::string& error)
    {
        bool workWritten = false, sinkFailed = false;
        const TeiVolumeSink sink = [&](TeiVolume&& volume, const TeiWork& work, std::string& sinkProblem) {
            if (!workWritten) {
                const std::string title = work.title.empty() ? file.name : work.title;
                m_writer.Work(title, {file.path.string(), work.titleLine}, true);
                workWritten = true;
            }
            sinkFailed = !m_writer.Volume(volume.name, {file.path.string(), volume.line}, volume.text, m_paginate,
                                          sinkProblem);
            return !sinkFailed;
        };
        std::error_code ec;
        if (fs::file_size(file.path, ec) == 0 && !ec) {
            Warn(m_problems, "empty-file", 0, "the file is empty; no work made");
        } else {
            TeiWork work;
            TeiOptions options;
            options.notesAsAnnotations = m_options.teiNotes;
            ReadTeiFile(file.path, options, work, sink, m_problems, error);
            if (sinkFailed)
                return false;
        }
        ReportAll(m_problems, file.path);
        Counted();
        return true;
    }

    bool ImportKanripoText(std::span<const InputFile> juans, std::string& error)
    {
        std::string text;
        bool workStarted = false;
        for (std::size_t j = 0; j < juans.size(); ++j) {
            const InputFile& file = juans[j];
            VolumeText volume;
            KanripoHeader header;
            const bool read = ReadDecoded(file.path, m_options.encoding, text, m_problems) &&
                              ReadKanripoVolume(text, volume, header, m_problems);
            const bool ok = ReportAll(m_problems, file.path) && read;
            Counted();
            if (!ok || !volume.hasText)
                continue;
            if (!workStarted) {
                // One work per text, whatever its title.
                const std::string title = !header.title.empty() ? header.title
                                          : !file.folders.empty() ? file.folders.back()
                                                                  : TextIdOf(file.path);
                m_writer.Work(title, {file.path.string(), header.titleLine}, true);
                workStarted = true;
            }
            // A juan named by a number takes the file's number when it has
            // one: texts count their JUAN property from 0 or 1 alike.
            const std::string fromFile = JuanName(file.path.stem().string());
            const bool fileNumbered = fromFile != file.path.stem().string();
            const std::string name = header.juan.empty()      ? fromFile
                                     : !IsAllDigits(header.juan) ? header.juan
                                     : fileNumbered            ? fromFile
                                                               : JuanName("_" + header.juan);
            if (!m_writer.Volume(name, {file.path.string(), header.juanLine}, volume, m_paginate, error))
                return false;
        }
        return true;
    }

    static bool IsAllDigits(const std::string& text)
    {
        return !text.empty() && text.size() <= 4 &&
               std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    }

    const ImportOptions& m_options;
    const ImportHooks& m_hooks;
    ImportReport& m_report;
    SourceCorpusWriter m_writer;
    PaginateOptions m_paginate;
    TextFormatOptions m_text;
    Problems m_problems;
    std::size_t m_done = 0, m_total = 0;
    std::size_t m_reported = 0, m_hidden = 0;
};

} // namespace

bool RunImport(const ImportOptions& options, const fs::path& sourceDir, const ImportHooks& hooks,
               ImportReport& report, std::string& error)
{
    report = {};
    Importer importer(options, sourceDir, hooks, report);
    return importer.Run(error);
}

} // namespace vesk::import
