#include "import/kanripo_catalog.h"

#include <array>
#include <vector>

namespace vesk::import {
namespace {

struct Part {
    std::string_view name;
    std::vector<std::string_view> classes;  // by letter from a
};

const std::array<Part, 6>& Catalog()
{
    static const std::array<Part, 6> parts = {{
        {"經部", {"易類", "書類", "詩類", "禮類", "春秋類", "孝經類", "五經總義類", "四書類", "樂類", "小學類"}},
        {"史部", {"正史類", "編年類", "紀事本末類", "別史類", "雜史類", "詔令奏議類", "傳記類", "史鈔類", "載記類",
                 "時令類", "地理類", "職官類", "政書類", "目錄類", "史評類"}},
        {"子部", {"儒家類", "兵家類", "法家類", "農家類", "醫家類", "天文算法類", "術數類", "藝術類", "譜錄類",
                 "雜家類", "類書類", "小說家類"}},
        {"集部", {"楚辭類", "別集類-漢六朝", "別集類-唐", "別集類-宋", "別集類-明", "別集類-清", "別集類-近",
                 "總集類", "詩文評類", "詞曲類"}},
        {"道部", {"洞真部", "洞玄部", "洞神部", "太玄部", "太平部", "太清部", "正一部", "續道藏", "清代道教文獻",
                 "敦煌道教文獻"}},
        {"佛部", {"阿含部類", "本緣部類", "般若部類", "法華部類", "華嚴部類", "寶積部類", "涅槃部類", "大集部類",
                 "經集部類", "密教部類", "律部類", "毘曇部類", "中觀部類", "瑜伽部類", "論集部類", "淨土宗部類",
                 "禪宗部類", "史傳部類", "事彙部類", "續諸宗(日本)", "敦煌寫本部類", "新編部類"}},
    }};
    return parts;
}

} // namespace

std::optional<std::string> KanripoCategory(std::string_view textId)
{
    // KR, the part's digit, the class's letter, the text's number.
    if (textId.size() < 4 || !textId.starts_with("KR") || textId[2] < '1' || textId[2] > '6')
        return std::nullopt;
    for (std::size_t i = 4; i < textId.size(); ++i)
        if (textId[i] < '0' || textId[i] > '9')
            return std::nullopt;
    const Part& part = Catalog()[static_cast<std::size_t>(textId[2] - '1')];
    const char letter = textId[3];
    if (letter < 'a' || letter > 'z')
        return std::nullopt;
    const auto index = static_cast<std::size_t>(letter - 'a');
    if (index >= part.classes.size())
        return std::string(part.name);
    return std::string(part.name) + " " + std::string(part.classes[index]);
}

} // namespace vesk::import
