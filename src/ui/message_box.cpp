#include "ui/message_box.h"

#include "engine/report.h"
#include "ui/app_strings.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QtDebug>

#include <utility>

namespace vesk {
namespace {

MessageBoxInterceptor& Interceptor()
{
    static MessageBoxInterceptor interceptor;
    return interceptor;
}

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

void ShowMessageBox(QWidget* parent, const QString& text)
{
    if (Interceptor()) {
        Interceptor()(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, kAppTitle, text, QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.exec();
}

MessageBoxInterceptor SetMessageBoxInterceptor(MessageBoxInterceptor interceptor)
{
    return std::exchange(Interceptor(), std::move(interceptor));
}

void InstallCoreReportHandler()
{
    SetReportHandler([](ReportKind kind, std::string_view text) {
        const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        if (kind == ReportKind::Diagnostic)
            qDebug().noquote() << message;
        else if (OnGuiThread())
            ShowMessageBox(nullptr, message);
        else
            qWarning().noquote() << message;
    });
}

} // namespace vesk
