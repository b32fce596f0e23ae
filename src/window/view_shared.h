#pragma once
// What the horizontal and the vertical view share: the reading font they
// start with, how a location is read, and the text they copy.
#include <QFont>
#include <QString>

#include <string_view>

namespace vesk {

// The reading font: the Hanazono Mincho faces first (they hold the rare
// characters), then Noto CJK, at 16 pixels.
QFont DefaultReadingFont();

// A location is a file path, optionally followed by "#" and an anchor. Only a
// "#" after the file name's last "/" can start the anchor: folders (the
// temporary folder among them) may hold "#" in their names. A location that
// names an existing file as a whole has no anchor.
struct SplitLocation {
    QString path;
    QString anchor;
};
SplitLocation SplitAtAnchor(const QString& location);

// The UTF-16 units of text, without a copy (valid while text lives).
std::u16string_view Utf16View(const QString& text);

} // namespace vesk
