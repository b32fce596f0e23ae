#pragma once
// The reason a file could not be written, in Japanese for the common causes.
// Qt's file classes report the system's own text for the error number
// (strerror), in the system's language; for the error numbers a user meets
// when writing a file (no permission, disk full, missing folder, ...) that
// text is replaced by a Japanese sentence, every other text stays as the
// system gave it.
#include <QString>

namespace vesk {

// The Japanese reason for errorNumber, or empty for one without its own text.
QString JapaneseReason(int errorNumber);

// systemText as reported by Qt's file classes: the Japanese reason when it is
// the system's text for a common error number, otherwise systemText itself.
QString ReasonText(const QString& systemText);

} // namespace vesk
