// The input is a run of answers typed into the create and delete boxes, one per line (UTF-8); a line that
// starts with "-" deletes, any other creates. Each answer becomes a code as the commands make it, is tested
// against the built-in catalogue, and is created in or deleted from a library, as the commands do.

#include "editor/builtincatalogue.h"
#include "editor/librarycommands.h"
#include "fuzzsupport.h"
#include "library/bendtypelibrary.h"
#include "util/codepage.h"
#include "util/numeric.h"
#include "util/text.h"

#include <QList>
#include <QStringList>

namespace {

bool listed(const QString& s)
{
    for (std::u16string_view c : BuiltInBendTypeCatalogue::codes) {
        if (QStringView(c) == s)
            return true;
    }
    for (std::u16string_view c : BuiltInBendTypeCatalogue::letterCodes) {
        if (QStringView(c) == s)
            return true;
    }
    return false;
}

void checkCatalogue(const QString& code)
{
    const bool builtIn = IsBuiltInBendType(code);
    // NULs after a code do not change it.
    FUZZ_CHECK(builtIn == IsBuiltInBendType(code + QChar(u'\0')));
    const QString s = StripLeadingNuls(StripTrailingNuls(code));
    if (listed(s))
        FUZZ_CHECK(builtIn);
    else if (builtIn)
        FUZZ_CHECK(NumericValue(s).has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList answers = text.split(u'\n');
    if (answers.size() > 64)
        return 0;

    BendTypeLibrary library;
    for (const QString& answer : answers) {
        const bool deleting = answer.startsWith(u'-');
        const QString code = LibraryCommands::NormalisedCode(deleting ? answer.mid(1) : answer);
        FUZZ_CHECK(code.size() <= 3);
        FUZZ_CHECK(code == UpperCase1252(code));
        checkCatalogue(code);
        checkCatalogue(answer);
        if (code.isEmpty())
            continue;

        const int before = library.count();
        if (deleting) {
            library.remove(library.find(code));
            FUZZ_CHECK(library.count() >= 1);
            FUZZ_CHECK(library.count() >= before - 1);
            continue;
        }
        if (library.find(code) != 0)
            continue;
        if (!IsBlank(library.last().typeName()))
            library.append(BendTypeRecord());
        library.last().setTypeName(code);
        const int at = library.find(code);
        FUZZ_CHECK(at != 0);
        FUZZ_CHECK(SameText(library[at].typeName(), code));
    }
    FUZZ_CHECK(library.count() >= 1);
    return 0;
}
