#include "editor/formulaprintout.h"

#include "editor/editingsheet.h"
#include "platform/clock.h"
#include "util/codepage.h"
#include "util/text.h"

#include <QDateTime>

#include <vector>

namespace {

// One piece of a Qt date or time format: a run of one pattern letter, or literal text as written.
struct FormatPiece {
    QString text;
    QChar letter; // null for literal text
};

std::vector<FormatPiece> splitFormat(const QString& format)
{
    std::vector<FormatPiece> pieces;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format[i];
        qsizetype j = i + 1;
        if (c == u'\'') {
            // Quoted text up to the closing quote; two quotes stand for one.
            while (j < n) {
                if (format[j] == u'\'') {
                    if (j + 1 < n && format[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            pieces.push_back({format.mid(i, j - i), QChar()});
        } else if (c.isLetter()) {
            while (j < n && format[j] == c)
                ++j;
            pieces.push_back({format.mid(i, j - i), c});
        } else {
            while (j < n && format[j] != u'\'' && !format[j].isLetter())
                ++j;
            pieces.push_back({format.mid(i, j - i), QChar()});
        }
        i = j;
    }
    return pieces;
}

QString joinFormat(const std::vector<FormatPiece>& pieces)
{
    QString format;
    for (const FormatPiece& p : pieces)
        format += p.text;
    return format;
}

// Windows short dates carry the century; Qt's often do not.
QString withFourDigitYear(const QString& dateFormat)
{
    std::vector<FormatPiece> pieces = splitFormat(dateFormat);
    for (FormatPiece& p : pieces) {
        if (p.letter == u'y' && p.text.size() == 2)
            p.text = QStringLiteral("yyyy");
    }
    return joinFormat(pieces);
}

// The long time without its seconds and time zone, which the heading has no room for: "h:mm:ss AP t" gives
// "h:mm AP". The separator before a dropped field goes with it.
QString withoutSecondsOrZone(const QString& timeFormat)
{
    std::vector<FormatPiece> kept;
    for (const FormatPiece& p : splitFormat(timeFormat)) {
        if (p.letter == u's' || p.letter == u'z' || p.letter == u't') {
            if (!kept.empty() && kept.back().letter.isNull() && !kept.back().text.startsWith(u'\''))
                kept.pop_back();
            continue;
        }
        kept.push_back(p);
    }
    return joinFormat(kept).trimmed();
}

} // namespace

QString FormulaPrintoutDate(const QDateTime& when, const QLocale& locale)
{
    const QString date = locale.toString(when.date(), withFourDigitYear(locale.dateFormat(QLocale::ShortFormat)));
    const QString time = locale.toString(when.time(), withoutSecondsOrZone(locale.timeFormat(QLocale::LongFormat)));
    return date + u' ' + time;
}

QString FormulaPrintoutHeading(const QString& code, const QDateTime& when, const QLocale& locale)
{
    const QString heading = u' ' + FormulaPrintoutDate(when, locale).leftJustified(25, u' ', true) + code
        + QStringLiteral(" CUSTOM BEND TYPE DESCRIPTION");
    return heading.leftJustified(kFormulaPrintoutWidth, u' ', true);
}

QStringList FormulaPrintoutLines(
    const EditingSheet& sheet, const QString& code, const Clock& clock, const QLocale& locale)
{
    QStringList lines;
    int headings = 0;
    const auto heading = [&] {
        ++headings;
        if (headings > 1)
            lines << QString(QChar(u'\f'));
        lines << FormulaPrintoutHeading(code, clock.now(), locale);
    };
    heading();

    int last = 0;
    for (int n = EditingSheet::kLines; n >= 1; --n) {
        if (!IsBlank(sheet.value(n))) {
            last = n;
            break;
        }
    }
    for (int i = 1; i <= last; ++i) {
        if (i == kFormulaPrintoutPageBreakLine)
            heading();
        lines << StripTrailingNuls(sheet.line(i).leftJustified(kFormulaPrintoutWidth, u' ', true));
    }
    return lines;
}

QByteArray FormulaPrintoutBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += EncodeWindows1252(line) + "\r\n";
    return bytes;
}
