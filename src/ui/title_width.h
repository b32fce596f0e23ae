#pragma once
// Dialogs wide enough for their title. A window manager draws the title in
// the frame beside its icon and buttons and elides what does not fit; a
// narrow dialog ("コード位置で文字を入力" at its natural width) lost the
// middle of its title. The least width covers the title in a title-bar
// font a little larger than the program's, plus room for the frame's icon
// and buttons.
class QWidget;

namespace vesk {

// The least width for window's title to show whole in a frame.
int TitleFitWidth(const QWidget& window);

// Raises window's minimum width to TitleFitWidth (never lowers it).
void KeepTitleWhole(QWidget& window);

} // namespace vesk
