#include "window/quiet_launcher.h"

#include <QDesktopServices>
#include <QString>

#include <cstdio>

namespace vesk {
namespace {

// Set only while OpenUrlQuietly runs, on the thread that shows the window.
QString g_quietUrl;
QtMessageHandler g_previous = nullptr;

void HoldBackLauncherWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && !g_quietUrl.isEmpty() && text.contains(g_quietUrl))
        return;
    if (g_previous)
        g_previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

bool OpenUrlQuietly(const QUrl& url)
{
    g_quietUrl = url.toString();
    g_previous = qInstallMessageHandler(HoldBackLauncherWarning);
    const bool opened = QDesktopServices::openUrl(url);
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    g_quietUrl.clear();
    return opened;
}

} // namespace vesk
