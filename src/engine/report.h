#pragma once
// The reporting hook. The core never shows anything itself: it hands user
// messages (for example "データを開けませんでした。") and diagnostic lines (a
// damaged posting stream, a truncated contents file) to a function that the
// front end installs. The GUI shows a message box, the command-line tool
// prints to standard error. Without an installed handler messages go to
// standard error and diagnostics are dropped.
//
// Work on a thread of its own keeps its messages off that hook (the GUI's
// message boxes belong to its own thread) with a ThreadReports: the messages
// made on the thread while it lives are kept in it, for the work to hand
// back with its result.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

enum class ReportKind {
    Message,     // shown to the user (a message box in the GUI)
    Diagnostic,  // debug output only
};

using ReportHandler = std::function<void(ReportKind kind, std::string_view text)>;

// Installs handler and returns the previous one. An empty handler restores the default.
ReportHandler SetReportHandler(ReportHandler handler);

void ReportMessage(std::string_view text);
void ReportDiagnostic(std::string_view text);

// While it lives, the messages reported on the thread that made it are kept
// here instead of reaching the installed handler; diagnostics still go to
// the handler (debug output). One may be made inside another: the inner one
// keeps the messages until it goes.
class ThreadReports {
public:
    ThreadReports();
    ~ThreadReports();
    ThreadReports(const ThreadReports&) = delete;
    ThreadReports& operator=(const ThreadReports&) = delete;

    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    friend void ReportMessage(std::string_view text);
    ThreadReports* m_outer;
    std::vector<std::string> m_messages;
};

inline constexpr std::string_view kMessageCannotOpenData = "データを開けませんでした。";
inline constexpr std::string_view kMessageContentsMissing = "you delete data file!";

} // namespace vesk
