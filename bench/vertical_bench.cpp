// The vertical view's costs: reading and laying out the largest page of a
// data folder (as a hit page of 明月) and a generated page of 50,000
// characters, and painting the view while it scrolls across such a page.
//
//   vertical_bench [--data DIR] [--runs N]
//
// DIR defaults to the folder of the executable (the demo data after ./run).
// Targets: a layout under 30 ms; a frame painted within 16 ms (60 per second).
#include "engine/index.h"
#include "textstore/file_list.h"
#include "textstore/hit_page.h"
#include "vertical/page_text.h"
#include "vertical/vertical_layout.h"
#include "window/vertical_view.h"

#include "executable_folder.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

Times Measure(int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back()};
}

// Lines of 20 to 60 characters, every third with a note of 7 to 30
// characters, a heading every 40 lines: 50,000 characters in all.
std::string GeneratedPage()
{
    static const char* kChars[] = {"明", "月", "松", "間", "照", "清", "泉", "石", "上", "流", "，", "。"};
    std::string cell;
    std::size_t count = 0;
    std::uint32_t seed = 7;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int line = 0; count < 50000; ++line) {
        if (line % 40 == 0) {
            cell += "<h4>卷上第" + std::to_string(line / 40) + "</h4>";
            count += 5;
        }
        cell += "<p>";
        const std::uint32_t length = 20 + next(41);
        for (std::uint32_t i = 0; i < length; ++i, ++count)
            cell += kChars[next(12)];
        if (line % 3 == 0) {
            cell += "<font size=-1 color=\"#993366\">";
            const std::uint32_t note = 7 + next(24);
            for (std::uint32_t i = 0; i < note; ++i, ++count)
                cell += kChars[next(10)];
            cell += "</font>";
        }
        cell += "</p>";
    }
    return "<html><head><title>generated</title></head><body><table><tr><TD></TD><TD>" + cell +
           "</TD></tr></table></body></html>";
}

void ReportLayout(const char* name, const std::string& page, int runs)
{
    vesk::vertical::PageText text;
    const Times read = Measure(runs, [&] { text = vesk::vertical::ReadPageText(page); });
    vesk::vertical::Layout layout;
    const Times lay = Measure(runs, [&] { layout = vesk::vertical::LayOut(text, 38); });
    std::printf("%-10s %8zu bytes %7zu chars %5u columns: read %.2f ms (worst %.2f), lay out %.2f ms (worst %.2f)\n",
                name, page.size(), text.text.size(), layout.columns, read.median, read.worst, lay.median,
                lay.worst);
}

void ReportPaint(const char* name, const std::string& page, int runs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page.data(), static_cast<qint64>(page.size())) < 0)
        return;
    file.close();
    vesk::CVerticalView view;
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    const Times navigate = Measure(1, [&] { view.Navigate(path); });
    QScrollBar* bar = view.horizontalScrollBar();
    int step = 0;
    const Times frame = Measure(runs, [&] {
        bar->setValue((step++ * 37) % std::max(1, bar->maximum()));
        view.viewport()->repaint();
    });
    // The first frame also loads the fonts.
    std::printf("%-10s open %.1f ms; paint per frame %.2f ms (95%% %.2f, worst %.2f) over %d frames\n", name,
                navigate.median, frame.median, frame.p95, frame.worst, runs);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string data = ExecutableFolder();
    int runs = 30;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            data = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: vertical_bench [--data DIR] [--runs N]\n");
            return 2;
        }
    }
    std::vector<std::pair<const char*, std::string>> pages;
    vesk::CIndex index;
    if (index.Open(data, "Index", vesk::kIndexWhole)) {
        std::uint32_t largest = 0;
        std::uint32_t largestLength = 0;
        for (std::uint32_t id = 0; id < index.FileList().GetRecordCount(); ++id) {
            std::uint32_t length = 0;
            if (index.GetRecordLength(id, length) && length > largestLength) {
                largestLength = length;
                largest = id;
            }
        }
        std::string stored;
        std::string name;
        std::string hitPage;
        const std::int64_t number = index.FileList().ReadFileName(largest, name)
                                        ? vesk::CFileList::PageNumberFromName(name).value_or(0)
                                        : 0;
        if (index.ReadRecord(largest, stored) &&
            vesk::GenerateHitPage(stored, number, u"明月", vesk::kTargetWhole, hitPage) > 0)
            pages.emplace_back("largest", hitPage);
        else if (!stored.empty())
            pages.emplace_back("largest", stored);
    } else {
        std::fprintf(stderr, "no data folder at %s: the generated page only\n", data.c_str());
    }
    pages.emplace_back("generated", GeneratedPage());
    for (const auto& [name, page] : pages)
        ReportLayout(name, page, runs);
    for (const auto& [name, page] : pages)
        ReportPaint(name, page, runs * 4);
    return 0;
}
