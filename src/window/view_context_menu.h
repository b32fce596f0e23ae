#pragma once
// The right-button menu of a page view: コピー (limited), すべて選択。 and
// 出典付きでコピー, the same items in the same order for the horizontal and
// the vertical view. Each item checks once more that a page is shown before
// it acts, so the items are always drawn enabled.
#include <functional>

class QMenu;
class QWidget;

namespace vesk {

struct ViewContextActions {
    std::function<bool()> isShowingPage;
    std::function<void()> copyLimited;
    std::function<void()> selectAll;
    std::function<void()> copyWithCitation;
};

// The menu, owned by parent.
QMenu* MakeViewContextMenu(QWidget* parent, ViewContextActions actions);

} // namespace vesk
