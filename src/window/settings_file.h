#pragma once
// The settings file made safe before anything reads it. Qt's settings read
// the file when a settings object is made and write it through a symlink
// (their save follows links to the target), and a file they cannot parse is
// rewritten with what little they understood. At start-up the file is
// therefore looked at first, without blocking and without following a link:
// a file that is not a regular file (a symlink, a FIFO, a device), is larger
// than the program ever writes it, or is not a settings file as the program
// writes it (not UTF-8, a NUL byte, a line that is neither a [section], a
// ;comment nor key=value) is renamed to "<file>.damaged-<time>" and the
// program starts with fresh settings. The organisation-wide file beside it,
// which Qt reads as a fallback, is moved aside too when it is not a regular
// file or too large, since reading it could hang as well.
#include <QString>

#include <cstddef>

namespace vesk {

// Far above what the program writes: the layout, eight recent folders and 50
// searches per data folder. A file beyond it was not written by the program.
inline constexpr std::size_t kMaxSettingsBytes = 32u << 20;

struct SettingsFileCheck {
    QString movedAside;  // where an unusable file went; empty when none moved
    QString problem;     // one line saying what was wrong; empty when all was well
};

// The per-user settings file of organisation/application under configFolder
// (the XDG configuration folder), named as Qt names it.
QString SettingsFilePath(const QString& configFolder, const QString& organisation, const QString& application);

// True when bytes read as a settings file the program could have written.
bool LooksLikeSettings(const QByteArray& bytes);

// Checks the settings file of organisation/application under configFolder
// (and the organisation's fallback file) and moves an unusable one aside.
SettingsFileCheck CheckSettingsFile(const QString& configFolder, const QString& organisation,
                                    const QString& application);

} // namespace vesk
