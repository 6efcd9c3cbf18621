#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class Clock;
class EditingSheet;
class QDateTime;

// The plain-text description of one bend type: every prompt of the editing sheet with its value, under a
// dated heading, as written to the work file and printed.

// The work file, in the current folder.
inline const QString kFormulaPrintoutFile = QStringLiteral("temp.TXT");
inline constexpr int kFormulaPrintoutWidth = 75;
// The sheet line that starts the second page.
inline constexpr int kFormulaPrintoutPageBreakLine = 30;

// The date and time of a heading: Windows' general date of the locale without its seconds, that is the
// short date with a four-digit year, a blank and the time to the minute ("5/1/2010 3:45 PM" in the United
// States, "01/05/2010 15:45" in Britain).
QString FormulaPrintoutDate(const QDateTime& when, const QLocale& locale);

// The heading line, 75 characters: the date from character 2, cut at 25 characters, then the code and
// " CUSTOM BEND TYPE DESCRIPTION" from character 27.
QString FormulaPrintoutHeading(const QString& code, const QDateTime& when, const QLocale& locale);

// The lines of the printout, without line ends. Sheet lines run to the last one with a value; sheet line 30
// and those after it follow a form-feed line and a second heading. The clock is read for each heading.
QStringList FormulaPrintoutLines(
    const EditingSheet& sheet, const QString& code, const Clock& clock, const QLocale& locale = QLocale());

// The lines in Windows-1252, each ended by CR LF.
QByteArray FormulaPrintoutBytes(const QStringList& lines);
