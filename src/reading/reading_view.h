#pragma once
// What the reading aids use of the text view, which implements it: the
// browser itself (its selection and selectionChanged signal) and the
// location of the page it shows. The reading aids thus depend on no window
// code; the window passes its view in.
#include <QString>

class QTextBrowser;

namespace vesk {

class CReadingView {
public:
    virtual QTextBrowser& Browser() = 0;
    // The page file shown, with its "#" anchor if any; "about:blank" before
    // any page.
    virtual QString GetLocationURL() const = 0;

protected:
    ~CReadingView() = default;
};

} // namespace vesk
