#include "shelf_compare/query_file.h"

#include <fstream>
#include <sstream>

namespace vesk::bench {

bool ReadQueryFile(const std::filesystem::path& file, std::vector<Query>& queries, std::string& problem)
{
    std::ifstream in(file);
    if (!in) {
        problem = file.string() + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        const std::size_t tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        Query q;
        if (tab != std::string::npos) {
            q.group = line.substr(0, tab);
            q.keyword = line.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1);
        }
        if (q.group.empty() || q.keyword.empty()) {
            problem = file.string() + ":" + std::to_string(number) + ": give CLASS, a tab and KEYWORD";
            return false;
        }
        std::istringstream options(tab2 == std::string::npos ? "" : line.substr(tab2 + 1));
        for (std::string word; options >> word;) {
            if (word == "main")
                q.type = kIndexMain;
            else if (word == "annot")
                q.type = kIndexAnnotations;
            else if (word == "or")
                q.useOr = true;
            else if (word == "variants")
                q.useVariants = true;
            else {
                problem = file.string() + ":" + std::to_string(number) + ": unknown option " + word;
                return false;
            }
        }
        queries.push_back(q);
    }
    return true;
}

} // namespace vesk::bench
