#include "window/view_shared.h"

#include <QFileInfo>

namespace vesk {

QFont DefaultReadingFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("HanaMinA"), QStringLiteral("HanaMinB"),
                      QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(16);
    return font;
}

SplitLocation SplitAtAnchor(const QString& location)
{
    const qsizetype hash = location.lastIndexOf(QLatin1Char('#'));
    if (hash < 0 || hash < location.lastIndexOf(QLatin1Char('/')) || QFileInfo(location).isFile())
        return {location, {}};
    return {location.left(hash), location.mid(hash + 1)};
}

std::u16string_view Utf16View(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

} // namespace vesk
