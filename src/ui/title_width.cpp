#include "ui/title_width.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace vesk {
namespace {

// The frame's icon and three buttons, with margins.
constexpr int kFrameControlsWidth = 160;
// Title bars commonly use a bold font about a third larger than the dialog's.
constexpr double kTitleFontScale = 1.35;

} // namespace

int TitleFitWidth(const QWidget& window)
{
    QFont font = window.font();
    if (font.pixelSize() > 0)
        font.setPixelSize(static_cast<int>(font.pixelSize() * kTitleFontScale + 0.5));
    else
        font.setPointSizeF(font.pointSizeF() * kTitleFontScale);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kFrameControlsWidth;
}

void KeepTitleWhole(QWidget& window)
{
    window.setMinimumWidth(std::max(window.minimumWidth(), TitleFitWidth(window)));
}

} // namespace vesk
