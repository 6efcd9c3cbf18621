// The input is an editing sheet: the code on the first line, then the values of sheet lines 1 to 100, one
// per line (Windows-1252), the first byte choosing the locale of the heading's date. The formula printout
// is made as the command makes it and written to its work file, in place of a link planted there.

#include "editor/editingsheet.h"
#include "editor/formulaprintout.h"
#include "fuzzsupport.h"
#include "util/codepage.h"
#include "util/files.h"
#include "util/text.h"

#include <QLocale>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzArea& area = FuzzArea::get();
    static const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Japanese, QLocale::Japan), QLocale(QLocale::Arabic, QLocale::Egypt)};
    const QLocale& locale = locales[data[0] % std::size(locales)];

    const QStringList lines = DecodeWindows1252(FuzzBytes(data + 1, size - 1)).split(u'\n');
    const QString code = LeftText(lines.value(0), 3);
    EditingSheet sheet;
    sheet.setprompts();
    for (int n = 1; n < lines.size() && n <= EditingSheet::kLines; ++n)
        sheet.writeValue(n, lines[n]);

    FixedFuzzClock clock;
    const QStringList printout = FormulaPrintoutLines(sheet, code, clock, locale);
    int last = 0;
    for (int n = 1; n <= EditingSheet::kLines; ++n) {
        if (!IsBlank(sheet.value(n)))
            last = n;
    }
    FUZZ_CHECK(printout.size() == 1 + last + (last >= kFormulaPrintoutPageBreakLine ? 2 : 0));
    for (qsizetype i = 0; i < printout.size(); ++i) {
        const QString& line = printout[i];
        const bool heading
            = i == 0 || (i == kFormulaPrintoutPageBreakLine + 1 && last >= kFormulaPrintoutPageBreakLine);
        if (heading) {
            FUZZ_CHECK(line.size() == kFormulaPrintoutWidth);
            continue;
        }
        if (line == QString(QChar(12)))
            continue;
        FUZZ_CHECK(line.size() <= kFormulaPrintoutWidth);
        FUZZ_CHECK(!line.endsWith(u' '));
    }

    const QByteArray bytes = FormulaPrintoutBytes(printout);
    FUZZ_CHECK(bytes.count("\r\n") == printout.size());

    const QString work = area.drives() + QStringLiteral("/c/WORK/temp.TXT");
    QFile::remove(work);
    QFile::link(area.outside() + QStringLiteral("/victim"), work);
    QString error;
    FUZZ_CHECK(ReplaceFileAtomically(kFormulaPrintoutFile, bytes, &error));
    QFile written(work);
    FUZZ_CHECK(!QFileInfo(work).isSymLink() && written.open(QIODevice::ReadOnly) && written.readAll() == bytes);
    area.checkOutsideUntouched();
    return 0;
}
