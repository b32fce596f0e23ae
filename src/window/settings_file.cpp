#include "window/settings_file.h"

#include "fileio/own_file.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

namespace vesk {
namespace {

QString AsideSuffix()
{
    return QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Why the file at path cannot be used, or empty when it can. fallbackOnly:
// the file is only read (never written), so only what would hang or flood
// the start counts.
QString Unusable(const fileio::OwnFile& file, bool fallbackOnly)
{
    switch (file.state) {
    case fileio::OwnFileState::Missing:
    case fileio::OwnFileState::NoPermission:  // Qt neither reads nor writes it then
    case fileio::OwnFileState::Failed:
        return {};
    case fileio::OwnFileState::NotRegular:
    case fileio::OwnFileState::TooLarge:
        return QString::fromStdString(file.what);
    case fileio::OwnFileState::Read:
        break;
    }
    if (fallbackOnly || LooksLikeSettings(QByteArray::fromStdString(file.bytes)))
        return {};
    return QStringLiteral("is not a settings file as the program writes it");
}

// Moves path aside when it cannot be used; fills check when it did.
void Guard(const QString& path, bool fallbackOnly, SettingsFileCheck& check)
{
    const std::string name = QFile::encodeName(path).toStdString();
    const fileio::OwnFile file = fileio::ReadOwnFile(name, kMaxSettingsBytes);
    const QString why = Unusable(file, fallbackOnly);
    if (why.isEmpty())
        return;
    std::string error;
    const std::filesystem::path aside = fileio::MoveAside(name, AsideSuffix().toStdString(), error);
    if (aside.empty()) {
        check.problem = QString::fromStdString(error);
        return;
    }
    check.movedAside = QFile::decodeName(aside.c_str());
    check.problem = (why.startsWith(path) ? why : path + QStringLiteral(": ") + why) +
                    QStringLiteral(" (moved to %1)").arg(check.movedAside);
}

} // namespace

QString SettingsFilePath(const QString& configFolder, const QString& organisation, const QString& application)
{
    return configFolder + QLatin1Char('/') + organisation + QLatin1Char('/') + application + QStringLiteral(".conf");
}

bool LooksLikeSettings(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) ? !line.endsWith(QLatin1Char(']')) : !line.contains(QLatin1Char('=')))
            return false;
    }
    return true;
}

SettingsFileCheck CheckSettingsFile(const QString& configFolder, const QString& organisation,
                                    const QString& application)
{
    SettingsFileCheck check;
    Guard(SettingsFilePath(configFolder, organisation, application), false, check);
    SettingsFileCheck fallback;
    Guard(configFolder + QLatin1Char('/') + organisation + QStringLiteral(".conf"), true, fallback);
    if (check.problem.isEmpty())
        check = fallback;
    return check;
}

} // namespace vesk
