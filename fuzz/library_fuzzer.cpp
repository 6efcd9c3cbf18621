// The input is a library file. It is read as the program reads its file and as a pipe delivers it, and
// each of its codes is shown on the editing sheet and stored back, as picking it in the list and editing
// it does.

#include "editor/editingsheet.h"
#include "fuzzsupport.h"
#include "library/bendtypelibrary.h"
#include "util/text.h"

#include <QBuffer>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Each code once, as the list shows them, and a blank code for "no bend type picked".
QStringList codesOf(const BendTypeLibrary& library)
{
    QStringList codes{QString()};
    for (int i = 1; i <= library.count(); ++i) {
        const QString code = library[i].typeName();
        if (std::none_of(codes.begin(), codes.end(), [&](const QString& c) { return SameText(c, code); }))
            codes << code;
    }
    return codes;
}

void showAndStore(EditingSheet& sheet, BendTypeLibrary& library, const QString& code)
{
    sheet.savearraytobtx(library, code);
    for (int n = 1; n <= EditingSheet::kLines; ++n)
        FUZZ_CHECK(sheet.line(n).size() == EditingSheet::kWidth);
    sheet.savebtxtoarray(library, code);
}

void checkSheetRoundTrip(BendTypeLibrary& library, const QString& code)
{
    const BendTypeLibrary before = library;
    EditingSheet sheet;
    showAndStore(sheet, library, code);
    for (int i = 1; i <= library.count(); ++i) {
        const BendTypeRecord& was = before[i];
        const BendTypeRecord& now = library[i];
        if (IsBlank(code) || !SameText(was.typeName(), code)) {
            FUZZ_CHECK(now == was);
            continue;
        }
        // The sheet shows neither the code nor the spare bytes; they must come through untouched.
        FUZZ_CHECK(now.raw(BendField::TypeName) == was.raw(BendField::TypeName));
        FUZZ_CHECK(now.spare() == was.spare());
        for (int d = 1; d <= 9; ++d)
            FUZZ_CHECK(now.bendDirection(d) >= 0 && now.bendDirection(d) <= 4);
    }

    // Each store tidies a value by one run of NULs and one of blanks at each end, so a value of mixed NULs
    // and blanks takes a store per run; the widest text element (30 characters) bounds the runs. Within
    // that bound showing and storing again must come to change nothing.
    constexpr int kMaxStores = 32;
    int stores = 0;
    for (;;) {
        const BendTypeLibrary was = library;
        showAndStore(sheet, library, code);
        if (library == was)
            break;
        FUZZ_CHECK(++stores <= kMaxStores);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    const qint64 whole = static_cast<qint64>(size) / BendTypeRecord::kSize;

    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    BendTypeLibrary library;
    LibraryReadInfo info;
    QString error;
    FUZZ_CHECK(ReadBendTypeLibrary(file, library, &error, &info));
    FUZZ_CHECK(info.bytes == static_cast<qint64>(size));
    FUZZ_CHECK(info.wholeRecords == whole);
    FUZZ_CHECK(info.trailingBytes == static_cast<qint64>(size) - whole * BendTypeRecord::kSize);
    FUZZ_CHECK(library.count() == std::max<qint64>(whole, 1));
    // Whole records byte for byte; a short file fills the start of one record, the rest zero.
    const size_t used = whole >= 1 ? static_cast<size_t>(whole * BendTypeRecord::kSize) : size;
    FUZZ_CHECK(std::memcmp(library.data(), data, used) == 0);
    for (qint64 i = static_cast<qint64>(used); i < library.byteSize(); ++i)
        FUZZ_CHECK(library.data()[i] == 0);

    TrickleDevice pipe(bytes, size == 0 ? 1 : 1 + data[0] % 97);
    BendTypeLibrary piped;
    FUZZ_CHECK(ReadBendTypeLibrary(pipe, piped, &error));
    FUZZ_CHECK(piped == library);

    QBuffer written;
    written.open(QIODevice::WriteOnly);
    FUZZ_CHECK(WriteBendTypeLibrary(written, library, &error));
    FUZZ_CHECK(written.data() == QByteArray(library.data(), library.byteSize()));

    for (const QString& code : codesOf(library))
        checkSheetRoundTrip(library, code);
    return 0;
}
