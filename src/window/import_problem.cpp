#include "window/import_problem.h"

#include <QStringList>

#include <map>

namespace vesk {
namespace {

// What each kind means, in the dialog's words.
const std::map<QString, QString>& Sentences()
{
    static const std::map<QString, QString> sentences = {
        {QStringLiteral("empty-file"), QStringLiteral("本文のないファイルです。巻は作りません。")},
        {QStringLiteral("unbalanced-bracket"),
         QStringLiteral("注の括弧が対応していません。括弧は本文の文字として残しました。")},
        {QStringLiteral("bad-page-marker"), QStringLiteral("頁の印 <pb:…> の形が正しくないので無視しました。")},
        {QStringLiteral("name-shortened"), QStringLiteral("名前が長すぎるので短くしました。")},
        {QStringLiteral("page-split"), QStringLiteral("長すぎる頁を分けました。")},
        {QStringLiteral("category-unused"),
         QStringLiteral("入力に類別のフォルダがあるので、「類別」欄の名前は使いませんでした。")},
        {QStringLiteral("more-problems"), QStringLiteral("ほかの問題は一覧に載せていません。")},
        {QStringLiteral("not-decodable"),
         QStringLiteral("選んだ文字コードでは読めない文字があります。「文字コード」欄で"
                        "このファイルの文字コード（big5、gbk など）を選んでやり直して下さい。")},
        {QStringLiteral("nul-character"),
         QStringLiteral("NUL 文字があります。UTF-16 のファイルかもしれません。「文字コード」欄を確かめて下さい。")},
        {QStringLiteral("malformed-xml"), QStringLiteral("XML の形が正しくありません。")},
        {QStringLiteral("page-break-pattern"), QStringLiteral("頁区切りのパターンをこの行に当てられませんでした。")},
        {QStringLiteral("cannot-read"), QStringLiteral("ファイルを読めません。")},
        {QStringLiteral("input-tree"),
         QStringLiteral("入力の構成（類別・作品・巻のフォルダ）が取り込める形ではありません。")},
        {QStringLiteral("too-many-records"),
         QStringLiteral("目録の項目が一つのデータフォルダに入る数（9999）を超えます。入力を分けて取り込んで下さい。")},
        {QStringLiteral("nothing-to-import"), QStringLiteral("取り込める本文が見つかりませんでした。")},
        {QStringLiteral("write-failed"),
         QStringLiteral("書き込めませんでした。ディスクの空きと書き込みの権限を確かめて下さい。")},
    };
    return sentences;
}

} // namespace

std::optional<ImportProblem> ParseImportProblem(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 6 || fields[0] != QStringLiteral("problem"))
        return std::nullopt;
    ImportProblem problem;
    problem.error = fields[1] == QStringLiteral("error");
    problem.kind = fields[2];
    problem.file = fields[3];
    problem.line = fields[4].toInt();
    problem.message = fields[5];
    return problem;
}

QString ImportProblemText(const ImportProblem& problem)
{
    QString where = problem.file;
    if (problem.line > 0)
        where += QStringLiteral("（%1 行目）").arg(problem.line);
    const auto found = Sentences().find(problem.kind);
    QString text = found != Sentences().end() ? found->second : problem.message;
    if (problem.kind == QStringLiteral("too-many-records") || problem.kind == QStringLiteral("more-problems"))
        text += QStringLiteral("（") + problem.message + QStringLiteral("）");
    const QString label = problem.error ? QStringLiteral("エラー") : QStringLiteral("警告");
    return label + QStringLiteral("：") + (where.isEmpty() ? QString() : where + QStringLiteral("：")) + text;
}

bool IsEncodingProblem(const ImportProblem& problem)
{
    return problem.kind == QStringLiteral("not-decodable") || problem.kind == QStringLiteral("nul-character");
}

} // namespace vesk
