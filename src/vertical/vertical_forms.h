#pragma once
// How single characters behave in vertical text: which may not open or end
// a column (the line-breaking rules of Chinese and Japanese typesetting),
// which have a vertical presentation form, which are set at the top right
// of their cell, and which are turned on their side.
namespace vesk::vertical {

// Closing brackets and stops: never the first character of a column.
bool IsNoHead(char32_t c);
// Opening brackets: never the last character of a column.
bool IsNoFoot(char32_t c);
// The vertical presentation form of c (U+FE10..U+FE4F), or 0 when it has none.
char32_t VerticalForm(char32_t c);
// 、。，． and their kin: drawn at the top right of their cell when no
// vertical form is available.
bool IsCornerPunctuation(char32_t c);
// Latin letters, digits and other characters of horizontal scripts, set
// turned a quarter clockwise; brackets and dashes without a vertical form too.
bool IsTurned(char32_t c);

} // namespace vesk::vertical
