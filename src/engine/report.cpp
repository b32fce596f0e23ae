#include "engine/report.h"

#include <cstdio>
#include <utility>

namespace vesk {
namespace {

void DefaultHandler(ReportKind kind, std::string_view text)
{
    if (kind == ReportKind::Message)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

thread_local ThreadReports* t_threadReports = nullptr;

ReportHandler& CurrentHandler()
{
    static ReportHandler handler = DefaultHandler;
    return handler;
}

} // namespace

ReportHandler SetReportHandler(ReportHandler handler)
{
    if (!handler)
        handler = DefaultHandler;
    return std::exchange(CurrentHandler(), std::move(handler));
}

void ReportMessage(std::string_view text)
{
    if (t_threadReports) {
        t_threadReports->m_messages.emplace_back(text);
        return;
    }
    CurrentHandler()(ReportKind::Message, text);
}

void ReportDiagnostic(std::string_view text)
{
    CurrentHandler()(ReportKind::Diagnostic, text);
}

ThreadReports::ThreadReports() : m_outer(std::exchange(t_threadReports, this)) {}

ThreadReports::~ThreadReports()
{
    t_threadReports = m_outer;
}

} // namespace vesk
