#pragma once
// Opening a file with the desktop's launcher without Qt's own complaint.
// When no browser or launcher is found, Qt writes a warning naming the URL
// on standard error ("Unable to detect a launcher for ..."); the reader tells
// the user in a message box instead, so that one warning is held back.
#include <QUrl>

namespace vesk {

// QDesktopServices::openUrl(url), with Qt's warnings that name url held
// back (every other message goes where it went before).
bool OpenUrlQuietly(const QUrl& url);

} // namespace vesk
