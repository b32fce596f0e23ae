// The search command of the search pane and the target radios that switch
// the open index.
#include "pane/left_form.h"
#include "engine/keyword_diagnosis.h"
#include "pane/keyword_box.h"
#include "pane/keyword_refusal_text.h"
#include "pane/shelf_reading.h"
#include "results/results.h"
#include "pane/sort_list_ctrl.h"
#include "query/search_pipeline.h"
#include "textstore/keyword_lexicon.h"
#include "ui/message_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace vesk {
namespace {

const QString kMessageNoScope = QStringLiteral("検索範囲をまた指定していません。");
const QString kMessageNoKeyword = QStringLiteral("何かキーワードを入力して検索をして下さい。");

// Why a keyword finds nothing, for the status bar; empty when it may find
// pages. The summary and the empty list stay as they are.
QString KeywordFaultText(std::u16string_view keyword, bool intersect)
{
    static const QString kWildcardsAlone =
        QStringLiteral("「*」「?」や句読点・記号だけの語では検索できません。");
    const KeywordDiagnosis diagnosis = DiagnoseKeyword(keyword, intersect);
    switch (diagnosis.fault) {
    case KeywordFault::None:
        return {};
    case KeywordFault::RejectedCharacter:
        return QStringLiteral("検索しませんでした：「%1」（U+%2）はキーワードに使えない文字です。"
                              "半角の英数字・記号は「*」「?」のほかは使えません。")
            .arg(QString::fromUcs4(&diagnosis.character, 1),
                 QString::number(static_cast<uint>(diagnosis.character), 16).toUpper().rightJustified(4, u'0'));
    case KeywordFault::NoTerm:
        return QStringLiteral("検索しませんでした：キーワードが空白だけです。");
    case KeywordFault::NothingSearchable:
        if (!intersect)
            return QStringLiteral("どの語にも検索できる文字がないため、何も見つかりません。") + kWildcardsAlone;
        return QStringLiteral("語「%1」に検索できる文字がないため、何も見つかりません。")
                   .arg(QString::fromStdU16String(std::u16string(diagnosis.term))) +
               kWildcardsAlone;
    }
    return {};
}

// The status line of a search: why it was refused (a code-point form, a lone
// "-", excluded terms only, a character of an excluded term), else why its
// terms to find can find nothing, else empty.
QString StatusText(const SearchOutcome& outcome, bool intersect)
{
    const std::optional<KeywordRefusal>& refusal = outcome.refusal;
    if (refusal && (!outcome.excluded.empty() || refusal->kind == KeywordRefusalKind::CodePointForm ||
                    refusal->kind == KeywordRefusalKind::EmptyExclusion))
        return RefusalText(*refusal);
    return KeywordFaultText(outcome.find, intersect);
}

// Ideographic spaces typed between terms count as ordinary spaces.
std::u16string KeywordFromText(const QString& text)
{
    std::u16string keyword = text.toStdU16String();
    for (char16_t& unit : keyword)
        if (unit == kIdeographicSpace)
            unit = kTermSeparator;
    return keyword;
}

// The busy cursor while the engine runs: a keyword of many thousands of
// different terms takes seconds.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void CLeftForm::OnSearch()
{
    m_nCurHit = 0;
    UpdateData(true);
    const std::u16string previousKeyword = m_strKeyword;
    m_strKeyword = KeywordFromText(m_hiddenKeyword->text());
    const std::optional<QString> typed = m_htmlKeyword->GetKeyword();
    if (!typed)
        return;  // the box has no value to give: nothing happens
    m_strKeyword = KeywordFromText(*typed);
    const QString typedKeyword = *typed;

    if (m_nScopeRecord == 0 && !WholeCorpusScope()) {
        ShowMessageBox(this, kMessageNoScope);
    } else if (m_strKeyword.empty()) {
        m_strKeyword = previousKeyword;
        ShowMessageBox(this, kMessageNoKeyword);
        return;
    } else {
        // A keyword that is refused (Latin letters, digits, a bad code-point
        // form, excluded terms only) finds nothing here: the engine would
        // keep the previous search's pages, which must not be listed under
        // the new keyword. A closed index finds nothing by itself.
        SearchRequest request;
        request.keyword = m_strKeyword;
        request.useOr = m_nAndOr != 0;
        request.useVariants = m_bVariant;
        request.scope = WholeCorpusScope() ? SearchScope::WholeCorpus() : SearchScope::OfRecord(m_nScopeRecord);
        SearchOutcome outcome;
        {
            const BusyCursor busy;
            if (m_shelf) {
                static constexpr int kLayerOfTarget[] = {kIndexWhole, kIndexMain, kIndexAnnotations};
                request.layer = kLayerOfTarget[m_nIndexType >= 0 && m_nIndexType <= 2 ? m_nIndexType : 0];
                outcome = m_shelf->Search(request, WholeCorpusScope() ? nullptr : m_shelf->Scope());
            } else {
                outcome = Search(m_index, &m_contents, request);
            }
        }
        const bool accepted = !outcome.refusal;
        m_strExcluded.clear();
        if (accepted) {
            // Without forms or excluded terms this is the keyword as the
            // engine's SearchAnd / SearchOr leaves it.
            m_strKeyword = outcome.markedKeyword;
            m_strExcluded = outcome.excluded;
        }
        m_listResults->clear();
        // Without contents the scope record matches no node and nothing is kept.
        m_vecResults = std::move(outcome.records);
        const std::int32_t places = outcome.places;
        const auto records = static_cast<std::int32_t>(m_vecResults.size());
        m_nResultPages = ResultPageCount(records);
        m_summary->setText(QString());
        m_summary->setText(QString::fromStdString(FormatSummary(records, places)));
        emit statusMessage(StatusText(outcome, m_nAndOr == 0));
        if (m_nResultPages > 0) {
            m_nCurResultPage = 1;
            LayoutResultArea();
            ShowResultListPage();
        } else {
            m_nCurResultPage = 0;
            LayoutResultArea();
        }
        if (accepted)
            emit keywordSearched(typedKeyword);
    }
    UpdateData(false);
    m_hiddenKeyword->clear();
}

void CLeftForm::OnTarget(int target)
{
    // The radios count whole text, main text, annotations; the index files
    // are numbered whole text, annotations, main text.
    static constexpr int kIndexTypeOfTarget[] = {kIndexWhole, kIndexMain, kIndexAnnotations};
    if (target < 0 || target > 2)
        return;
    if (m_shelf) {
        // Each member's layer opens with its search.
        m_nIndexType = target;
        return;
    }
    m_index.Close();
    // A failure is reported by the index itself ("データを開けませんでした。").
    m_index.Open(m_dataFolder, "Index", kIndexTypeOfTarget[target]);
    m_nIndexType = target;
}

} // namespace vesk
