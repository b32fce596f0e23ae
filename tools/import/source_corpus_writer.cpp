#include "import/source_corpus_writer.h"

#include "builder/utf8_text.h"
#include "fileio/exclusive_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vesk::import {
namespace {

namespace fs = std::filesystem;

std::string Numbered(char prefix, int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%c%04d", prefix, n);
    return text;
}

} // namespace

bool WriteNewFile(const fs::path& path, std::string_view bytes, std::string& error)
{
    const int fd = fileio::CreateExclusive(path, error);
    if (fd < 0)
        return false;
    const bool written = fileio::WriteAll(fd, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    const int code = errno;
    if (::close(fd) != 0 || !written) {
        error = path.string() + ": cannot write: " + std::strerror(written ? errno : code);
        return false;
    }
    return true;
}

std::string ContentsName(std::string_view name, const SourcePlace& where, const WarnFn& warn)
{
    std::string clean;
    for (const char c : name)
        clean.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    std::size_t units = 0, i = 0, cut = std::string::npos;
    while (i < clean.size()) {
        const std::size_t start = i;
        const char32_t c = build::DecodeUtf8(clean, i);
        const std::size_t width = c != build::kInvalidUtf8 && c >= 0x10000 ? 2 : 1;
        if (units + width > kMaxNameUnits - 1 && cut == std::string::npos)
            cut = start;
        units += width;
    }
    if (units <= kMaxNameUnits)
        return clean;
    std::string shortened = clean.substr(0, cut) + "…";
    if (warn)
        warn({Severity::Warning, "name-shortened", where.file, where.line,
              "the name \"" + clean.substr(0, cut) + "…\" is longer than 99 UTF-16 units; shortened"});
    return shortened;
}

SourceCorpusWriter::SourceCorpusWriter(fs::path dir, WarnFn warn) : m_dir(std::move(dir)), m_warn(std::move(warn))
{
}

fs::path SourceCorpusWriter::MemberDir() const
{
    return m_members.empty() ? m_dir : m_dir / m_members.back();
}

namespace {

std::string MemberName(std::size_t number)
{
    char name[16];
    std::snprintf(name, sizeof name, "part-%03zu", number);
    return name;
}

} // namespace

bool SourceCorpusWriter::StartMember(std::string& error)
{
    std::error_code ec;
    if (m_members.empty()) {
        // The first split: what was written so far becomes the first member.
        m_members.push_back(MemberName(1));
        const fs::path first = m_dir / m_members.back();
        fs::create_directory(first, ec);
        for (int c = 1; !ec && c <= m_categoryNumber; ++c)
            fs::rename(m_dir / Numbered('c', c), first / Numbered('c', c), ec);
        if (ec) {
            error = first.string() + ": cannot move the first member's pages there: " + ec.message();
            return false;
        }
    }
    if (!WriteNewFile(MemberDir() / "contents.txt", m_contents, error))
        return false;
    m_members.push_back(MemberName(m_members.size() + 1));
    fs::create_directory(MemberDir(), ec);
    if (ec) {
        error = MemberDir().string() + ": cannot create the folder: " + ec.message();
        return false;
    }
    m_contents.clear();
    m_nodes = 0;
    m_memberBytes = 0;
    m_categoryNumber = m_workNumber = m_volumeNumber = 0;
    // The category goes on in the new member under its name.
    m_categoryPending = m_haveCategory;
    return true;
}

void SourceCorpusWriter::AddNode(int level, const std::string& name, const std::string& folder)
{
    ++m_totalNodes;
    if (++m_nodes > kMaxContentsNodes) {
        m_counting = true;
        return;
    }
    m_contents += std::to_string(level) + "\t" + name;
    if (!folder.empty())
        m_contents += "\t" + folder;
    m_contents += '\n';
}

void SourceCorpusWriter::Category(std::string_view name, const SourcePlace& where)
{
    const std::string clean = ContentsName(name, where, m_warn);
    if (m_haveCategory && clean == m_categoryName)
        return;
    m_categoryName = clean;
    m_haveCategory = m_categoryPending = true;
    m_haveWork = m_workPending = false;
}

void SourceCorpusWriter::Work(std::string_view name, const SourcePlace& where, bool separate)
{
    const std::string clean = ContentsName(name, where, m_warn);
    if (!separate && m_haveWork && clean == m_workName)
        return;
    m_workName = clean;
    m_haveWork = m_workPending = true;
}

bool SourceCorpusWriter::Volume(std::string_view name, const SourcePlace& where, const VolumeText& text,
                                PaginateOptions options, std::string& error)
{
    const std::string clean = ContentsName(name, where, m_warn);
    // A member ends before a category or work, never inside a work.
    if (m_splitting && !m_counting && (m_categoryPending || m_workPending) &&
        (m_nodes >= kMemberRecords || m_memberBytes >= kMemberPageBytes) && !StartMember(error))
        return false;
    if (m_categoryPending) {
        ++m_categoryNumber;
        m_workNumber = 0;
        AddNode(1, m_categoryName, {});
        m_categoryPending = false;
    }
    if (m_workPending) {
        ++m_workNumber;
        m_volumeNumber = 0;
        AddNode(2, m_workName, {});
        m_workPending = false;
    }
    ++m_volumeNumber;
    ++m_volumes;
    const std::string folder = Numbered('c', m_categoryNumber) + "/" + Numbered('w', m_workNumber) + "/" +
                               Numbered('v', m_volumeNumber);
    AddNode(3, clean, folder);
    if (m_counting)
        return true;
    std::error_code ec;
    const fs::path dir = MemberDir();
    fs::create_directories(dir / folder, ec);
    if (ec) {
        error = (dir / folder).string() + ": cannot create the folder: " + ec.message();
        return false;
    }
    options.titlePrefix = m_workName + " " + clean;
    bool ok = true;
    std::uint32_t number = 0, split = 0;
    Paginate(text, options, [&](PageOut&& page) {
        if (!ok)
            return;
        if (++number > kMaxVolumePages) {
            error = where.file + ": more than 65535 pages in one volume";
            ok = false;
            return;
        }
        char fileName[16];
        std::snprintf(fileName, sizeof fileName, "%04u.htm", number);
        m_memberBytes += page.html.size();
        ok = WriteNewFile(dir / folder / fileName, page.html, error);
    }, split);
    if (!ok)
        return false;
    if (split > 0 && m_warn)
        m_warn({Severity::Warning, "page-split", where.file, where.line,
                std::to_string(split) + " page(s) longer than " + std::to_string(kMaxPagePositions) +
                    " characters split"});
    m_pages += number;
    return true;
}

bool SourceCorpusWriter::Finish(const std::string& variantTable, std::string& error)
{
    if (m_volumes == 0) {
        error = "nothing to import: no volume was found";
        return false;
    }
    if (m_counting) {
        error = "nothing was written";
        return false;
    }
    // Every member has the variant table.
    if (!variantTable.empty()) {
        if (m_members.empty() && !WriteNewFile(m_dir / "yitizi.txt", variantTable, error))
            return false;
        for (const std::string& member : m_members)
            if (!WriteNewFile(m_dir / member / "yitizi.txt", variantTable, error))
                return false;
    }
    // Written last: its presence marks a complete source corpus.
    return WriteNewFile(MemberDir() / "contents.txt", m_contents, error);
}

} // namespace vesk::import
