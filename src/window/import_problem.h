#pragma once
// The problems vesk-import reports with --progress, read from its
// machine-readable lines ("problem<TAB>warning|error<TAB>KIND<TAB>FILE<TAB>
// LINE<TAB>MESSAGE", docs/importing.md) and said in Japanese for the import
// dialog: each kind the importer documents has its own sentence; a kind
// this reader does not know keeps the importer's English message.
#include <QString>

#include <optional>

namespace vesk {

struct ImportProblem {
    bool error = false;
    QString kind, file, message;
    int line = 0;
};

// The problem a line of the importer's standard error holds, if it is one.
std::optional<ImportProblem> ParseImportProblem(const QString& line);

// The problem in Japanese, with its file and line: one line of the
// dialog's list. Decoding problems point to the dialog's 文字コード box.
QString ImportProblemText(const ImportProblem& problem);

// Whether the problem is about the encoding chosen in the dialog.
bool IsEncodingProblem(const ImportProblem& problem);

} // namespace vesk
