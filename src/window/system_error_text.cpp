#include "window/system_error_text.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace vesk {
namespace {

const std::pair<int, const char16_t*> kReasons[] = {
    {EACCES, u"書き込む権限がありません。"},
    {EPERM, u"この操作は許されていません。"},
    {ENOSPC, u"ディスクに空きがありません。"},
    {EDQUOT, u"ディスクの使用量の上限に達しています。"},
    {EROFS, u"読み取り専用の場所です。"},
    {ENOENT, u"フォルダが見つかりません。"},
    {ENOTDIR, u"途中の名前がフォルダではありません。"},
    {EISDIR, u"同じ名前のフォルダがあります。"},
    {ENAMETOOLONG, u"ファイル名が長すぎます。"},
    {EFBIG, u"ファイルが大きすぎます。"},
    {EIO, u"ディスクの読み書きに失敗しました。"},
    {EBUSY, u"ファイルが使用中です。"},
    {ETXTBSY, u"ファイルが使用中です。"},
    {ELOOP, u"シンボリックリンクをたどれません。"},
};

} // namespace

QString JapaneseReason(int errorNumber)
{
    for (const auto& [number, text] : kReasons)
        if (number == errorNumber)
            return QString::fromUtf16(text);
    return {};
}

QString ReasonText(const QString& systemText)
{
    const QString trimmed = systemText.trimmed();
    for (const auto& [number, text] : kReasons)
        if (trimmed == QString::fromLocal8Bit(std::strerror(number)))
            return QString::fromUtf16(text);
    return systemText;
}

} // namespace vesk
