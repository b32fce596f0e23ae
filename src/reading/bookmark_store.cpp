#include "reading/bookmark_store.h"

#include "datafolder/folder_identity.h"
#include "fileio/exclusive_file.h"
#include "fileio/own_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vesk {
namespace {

const QString kFormat = QStringLiteral("vesk bookmarks");
constexpr int kVersion = 1;
constexpr int kMaxPathNames = 19;   // the deepest contents level
constexpr int kMaxPageNo = 65535;

QJsonObject ToJson(const BookmarkTag& bookmark)
{
    QJsonArray path;
    for (const std::u16string& name : bookmark.vecPath)
        path.append(QString::fromStdU16String(name));
    return {{QStringLiteral("path"), path},
            {QStringLiteral("page"), bookmark.nPageNo},
            {QStringLiteral("note"), QString::fromStdU16String(bookmark.strNote)},
            {QStringLiteral("record"), bookmark.nRecordHint},
            {QStringLiteral("added"), QString::fromStdString(bookmark.strAdded)}};
}

std::optional<BookmarkTag> FromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonArray path = object.value(QStringLiteral("path")).toArray();
    const int page = object.value(QStringLiteral("page")).toInt(-1);
    if (path.isEmpty() || path.size() > kMaxPathNames || page < 0 || page > kMaxPageNo ||
        !object.value(QStringLiteral("note")).isString())
        return std::nullopt;
    BookmarkTag bookmark;
    for (const QJsonValue& name : path) {
        if (!name.isString())
            return std::nullopt;
        bookmark.vecPath.push_back(name.toString().toStdU16String());
    }
    bookmark.nPageNo = page;
    bookmark.strNote = object.value(QStringLiteral("note")).toString().toStdU16String();
    bookmark.nRecordHint = object.value(QStringLiteral("record")).toInt(0);
    bookmark.strAdded = object.value(QStringLiteral("added")).toString().toStdString();
    return bookmark;
}

// Reads the bookmarks in bytes; the reason when they cannot be used.
QString Parse(const QByteArray& bytes, std::vector<BookmarkTag>& bookmarks)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return parseError.errorString();
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != kFormat ||
        root.value(QStringLiteral("version")).toInt() != kVersion)
        return QStringLiteral("not a bookmark file of version %1").arg(kVersion);
    for (const QJsonValue& value : root.value(QStringLiteral("bookmarks")).toArray()) {
        std::optional<BookmarkTag> bookmark = FromJson(value);
        if (!bookmark)
            return QStringLiteral("bookmark %1 is damaged").arg(bookmarks.size() + 1);
        bookmarks.push_back(std::move(*bookmark));
    }
    return {};
}

void SetProblem(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
}

} // namespace

CBookmarkStore::CBookmarkStore(const std::filesystem::path& dataFolder, const QString& configFolder)
    : m_strDataFolder(QString::fromStdString(CanonicalFolder(dataFolder).string()))
{
    const QString config = configFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               : configFolder;
    const QByteArray hash =
        QCryptographicHash::hash(m_strDataFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    m_strFile = config + QStringLiteral("/vesk/bookmarks/") + QString::fromLatin1(hash) + QStringLiteral(".json");
}

bool CBookmarkStore::Load(QString* problem)
{
    m_vecBookmarks.clear();
    m_bUnreadFileInPlace = false;
    m_bNoPermission = false;
    const std::string name = QFile::encodeName(m_strFile).toStdString();
    const fileio::OwnFile file = fileio::ReadOwnFile(name, kMaxBookmarkFileBytes);
    QString why;
    switch (file.state) {
    case fileio::OwnFileState::Missing:
        return true;
    case fileio::OwnFileState::NoPermission:
    case fileio::OwnFileState::Failed:
        // Nothing says the file is damaged: it stays where it is, and no
        // save may replace bookmarks that were never read.
        m_bUnreadFileInPlace = true;
        m_bNoPermission = file.state == fileio::OwnFileState::NoPermission;
        SetProblem(problem, QStringLiteral("%1 (left as it is)").arg(QString::fromStdString(file.what)));
        return false;
    case fileio::OwnFileState::NotRegular:
    case fileio::OwnFileState::TooLarge:
        why = QString::fromStdString(file.what);
        break;
    case fileio::OwnFileState::Read:
        break;
    }
    std::vector<BookmarkTag> bookmarks;
    if (why.isEmpty())
        why = Parse(QByteArray::fromStdString(file.bytes), bookmarks);
    if (why.isEmpty()) {
        m_vecBookmarks = std::move(bookmarks);
        return true;
    }
    // Kept for the user: the next save must not overwrite what could not be
    // read. The name itself moves (a symlink is moved, not what it leads to).
    const QString suffix =
        QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    std::string error;
    const std::filesystem::path aside = fileio::MoveAside(name, suffix.toStdString(), error);
    m_bUnreadFileInPlace = aside.empty();
    if (!why.startsWith(m_strFile))
        why = m_strFile + QStringLiteral(": ") + why;
    SetProblem(problem, QStringLiteral("%1 (%2)").arg(why, aside.empty() ? QStringLiteral("left as it is")
                                                                        : QFile::decodeName(aside.c_str())));
    return false;
}

bool CBookmarkStore::Save(QString* problem) const
{
    const QFileInfo info(m_strFile);
    if (m_bUnreadFileInPlace) {
        SetProblem(problem, QStringLiteral("%1 could not be read and is kept as it is; move it away to save bookmarks")
                                .arg(m_strFile));
        return false;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        SetProblem(problem, QStringLiteral("cannot make %1").arg(info.absolutePath()));
        return false;
    }
    QJsonArray bookmarks;
    for (const BookmarkTag& bookmark : m_vecBookmarks)
        bookmarks.append(ToJson(bookmark));
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("dataFolder"), m_strDataFolder},
                           {QStringLiteral("bookmarks"), bookmarks}};
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    std::string error;
    if (!fileio::WriteFileAtomically(QFile::encodeName(m_strFile).toStdString(),
                                     std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                     error)) {
        SetProblem(problem, QString::fromStdString(error));
        return false;
    }
    return true;
}

} // namespace vesk
