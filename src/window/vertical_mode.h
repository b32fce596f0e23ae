#pragma once
// The choice between the horizontal view and the vertical one in the
// window's right pane: a stack of the two views, the toolbar with the
// toggle, the setting that remembers the choice, and the hand-over between
// them. The horizontal view stays the one every command navigates; the
// vertical view follows its locations while it is shown, and a switch keeps
// the same text in view. The vertical view's selection is mirrored into the
// horizontal view, so whatever reads the selection there (the character
// information) sees it in either mode.
#include <QObject>

#include <cstddef>

class QAction;
class QStackedWidget;
class QToolBar;
class QWidget;

namespace vesk {

class CVeskView;
class CVerticalView;

class CVerticalMode : public QObject {
    Q_OBJECT
public:
    CVerticalMode(CVeskView& textView, QObject* parent);

    // The pane holding both views, for the splitter.
    QWidget* Pane() const;
    CVerticalView* VerticalView() const { return m_vertical; }
    // The toolbar with toggle on it (its icon set here), made on first call.
    QToolBar* CreateToolBar(QAction* toggle, QWidget* parent);

    bool IsVertical() const;
    void SetVertical(bool vertical);
    // The choice remembered in the settings.
    static bool SavedChoice();

    // Counting characters that are neither blank nor separators, as both
    // views hold the same text in the same order.
    static std::size_t HorizontalFirstVisible(const CVeskView& view);
    static void HorizontalScrollTo(CVeskView& view, std::size_t ordinal);

private:
    void MirrorSelection();

    CVeskView& m_text;
    CVerticalView* m_vertical = nullptr;
    QStackedWidget* m_stack = nullptr;
};

} // namespace vesk
