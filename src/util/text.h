#pragma once

#include <QString>
#include <QVariant>

// The line end inside a message text, as the suite's message boxes show it.
inline const QString kCrLf = QStringLiteral("\r\n");

// Text tests and clean-up for fixed-width fields that may hold NULs and trailing blanks.
// "Blank" is the space character only; tabs and line ends are ordinary text here.

bool IsBlank(const QString& text);
QString StripLeadingNuls(const QString& text);
QString StripTrailingNuls(const QString& text);
QString TrimAll(const QString& text);
// A null (invalid) value gives empty text.
QString TrimAll(const QVariant& value);
QString LeftText(const QString& text, qsizetype n);
bool SameText(const QString& a, const QString& b);
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);
QString FileNamePart(const QString& path);
// A code as a message, title or label shows it: a NUL would end the text there, so it shows as a blank.
QString NulsAsBlanks(const QString& text);
