#include "cli/commands.h"
#include "cli/formulacheck.h"
#include "cli/libraryreader.h"
#include "formula/formulacheck.h"

#include "editor/editingsheet.h"
#include "library/bendtypelibrary.h"
#include "util/codepage.h"
#include "util/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kRecordSize = BendTypeRecord::kSize;
// The sheet's lines that hold prompts and values.
constexpr int kShownLines = 66;

// What each byte of a record's text becomes in the output, Windows-1252 decoded to UTF-8.
struct ByteForms {
    struct Form {
        char bytes[6];
        quint8 size;
    };
    std::array<Form, 256> json; // inside a JSON string: escaped where JSON or a terminal needs it
    std::array<Form, 256> shown; // on a terminal: a control character is "?"
    std::array<bool, 256> plain; // printable text
    std::array<char[2], 256> hex;
    // 0 for ASCII that goes into JSON as it stands; else the bits below.
    static constexpr unsigned char kEscaped = 1; // plain text, but not as it stands
    static constexpr unsigned char kNotPlain = 2;
    std::array<unsigned char, 256> kind;

    ByteForms()
    {
        static const char digits[] = "0123456789abcdef";
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString decoded = DecodeWindows1252(QByteArrayView(&byte, 1));
            const char16_t u = decoded.isEmpty() ? u'?' : decoded[0].unicode();
            plain[b] = u >= 0x20 && !(u >= 0x7F && u <= 0x9F);
            const QByteArray utf8 = decoded.toUtf8();
            set(shown[b], plain[b] ? utf8 : QByteArray("?"));
            if (u == u'"')
                set(json[b], "\\\"");
            else if (u == u'\\')
                set(json[b], "\\\\");
            else if (!plain[b])
                set(json[b], QByteArray("\\u00") + digits[u >> 4 & 0xF] + digits[u & 0xF]);
            else
                set(json[b], utf8);
            kind[b] = !plain[b] ? kNotPlain : (b >= 0x80 || b == '"' || b == '\\') ? kEscaped : 0;
            hex[b][0] = digits[b >> 4];
            hex[b][1] = digits[b & 0xF];
        }
    }

private:
    static void set(Form& form, const QByteArray& bytes)
    {
        form.size = static_cast<quint8>(bytes.size());
        std::memcpy(form.bytes, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
};

const ByteForms& forms()
{
    static const ByteForms table;
    return table;
}

// Writes the bytes through one of the tables; `at` has room for six bytes each.
char* put(char* at, const unsigned char* from, qsizetype size, const std::array<ByteForms::Form, 256>& table)
{
    for (qsizetype i = 0; i < size; ++i) {
        const ByteForms::Form& f = table[from[i]];
        std::memcpy(at, f.bytes, 6);
        at += f.size;
    }
    return at;
}

// A code as the editor shows it in its list: NULs and blanks gone from both ends.
std::pair<const unsigned char*, int> trimmedCode(const char* record)
{
    const auto* code = reinterpret_cast<const unsigned char*>(record);
    int from = 0;
    int to = 3;
    while (from < to && (code[from] == 0 || code[from] == ' '))
        ++from;
    while (to > from && (code[to - 1] == 0 || code[to - 1] == ' '))
        --to;
    return {code + from, to - from};
}

// A text of the program (a sheet line, a message) as a JSON string.
void putJson(CliOutput& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    constexpr qsizetype kPiece = CliOutput::kBufferSize / 8;
    char* at = out.room(1);
    *at++ = '"';
    out.commit(at);
    for (qsizetype from = 0; from < bytes.size(); from += kPiece) {
        const qsizetype size = std::min(kPiece, bytes.size() - from);
        at = out.room(size * 6);
        for (qsizetype i = from; i < from + size; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b >= 0x80) {
                // UTF-8 of a character above U+007F; a C1 control character is C2 80 to C2 9F, which JSON
                // allows as it stands.
                *at++ = static_cast<char>(b);
                continue;
            }
            const ByteForms::Form& f = forms().json[b];
            std::memcpy(at, f.bytes, 6);
            at += f.size;
        }
        out.commit(at);
    }
    at = out.room(1);
    *at++ = '"';
    out.commit(at);
}

// Eight bytes at a time: most of a record is NULs.
bool allZero(const unsigned char* bytes, int size)
{
    std::uint64_t any = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        any |= word;
    }
    for (; i < size; ++i)
        any |= bytes[i];
    return any == 0;
}

// One element of a text field, in the compact lossless form of dump:
//   "text"                          the text, filled to the element's width with blanks
//   null                            nothing but NULs
//   {"text": "text", "fill": "nul"} the text, filled with NULs
//   {"hex": "..."}                  anything else (a control character, NULs among the text), byte for byte
char* putElement(char* at, const unsigned char* b, int width, const ByteForms& t)
{
    if (allZero(b, width)) {
        std::memcpy(at, "null", 4);
        return at + 4;
    }
    int end = width;
    while (b[end - 1] == 0)
        --end;
    const bool nulFill = end < width;
    if (!nulFill) {
        while (end > 0 && b[end - 1] == ' ')
            --end;
    }
    unsigned char kinds = 0;
    for (int i = 0; i < end; ++i)
        kinds |= t.kind[b[i]];
    // Most text is ASCII that JSON takes as it stands.
    const bool ascii = kinds == 0;
    const bool plain = (kinds & ByteForms::kNotPlain) == 0;
    if (!plain) {
        std::memcpy(at, "{\"hex\": \"", 9);
        at += 9;
        for (int i = 0; i < width; ++i) {
            std::memcpy(at, t.hex[b[i]], 2);
            at += 2;
        }
        std::memcpy(at, "\"}", 2);
        return at + 2;
    }
    if (nulFill) {
        std::memcpy(at, "{\"text\": ", 9);
        at += 9;
    }
    *at++ = '"';
    if (ascii) {
        std::memcpy(at, b, static_cast<size_t>(end));
        at += end;
    } else {
        at = put(at, b, end, t.json);
    }
    *at++ = '"';
    if (nulFill) {
        std::memcpy(at, ", \"fill\": \"nul\"}", 16);
        at += 16;
    }
    return at;
}

// The JSON keys of the fields: their names with a small first letter.
const std::array<QByteArray, kBendFieldLayouts.size()>& fieldKeys()
{
    static const auto keys = [] {
        std::array<QByteArray, kBendFieldLayouts.size()> k;
        for (std::size_t i = 0; i < k.size(); ++i) {
            QByteArray name(kBendFieldLayouts[i].name);
            name[0] = static_cast<char>(name[0] - 'A' + 'a');
            k[i] = ", \"" + name + "\": ";
        }
        return k;
    }();
    return keys;
}

// Each field as dump gives it when all its bytes are NULs: null, or an array of nulls.
const std::array<QByteArray, kBendFieldLayouts.size()>& unsetFields()
{
    static const auto fields = [] {
        std::array<QByteArray, kBendFieldLayouts.size()> f;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const int count = kBendFieldLayouts[i].count;
            if (count == 1) {
                f[i] = "null";
                continue;
            }
            QByteArrayList nulls;
            for (int n = 0; n < count; ++n)
                nulls << "null";
            f[i] = '[' + nulls.join(", ") + ']';
        }
        return f;
    }();
    return fields;
}

// Bytes enough for a record in its longest form: every byte as hex, with keys and brackets.
constexpr qsizetype kRecordJsonRoom = 2 * kRecordSize + 64 * 20 + 1024;

void putRecord(CliOutput& out, int number, const char* record)
{
    const ByteForms& t = forms();
    const auto& keys = fieldKeys();
    const auto& unset = unsetFields();
    char* at = out.room(kRecordJsonRoom);
    std::memcpy(at, "{\"record\": ", 11);
    at = PutDecimal(at + 11, number);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    for (std::size_t f = 0; f < kBendFieldLayouts.size(); ++f) {
        const BendFieldLayout& layout = kBendFieldLayouts[f];
        const QByteArray& key = keys[f];
        std::memcpy(at, key.constData(), static_cast<size_t>(key.size()));
        at += key.size();
        const bool list = layout.count > 1;
        if (!layout.isInteger) {
            // A field never set, the most common kind, in one go.
            const unsigned char* field = bytes + layout.offset;
            if (allZero(field, layout.count * layout.width)) {
                const QByteArray& nulls = unset[f];
                std::memcpy(at, nulls.constData(), static_cast<size_t>(nulls.size()));
                at += nulls.size();
                continue;
            }
        }
        if (list)
            *at++ = '[';
        for (int n = 0; n < layout.count; ++n) {
            if (n > 0) {
                std::memcpy(at, ", ", 2);
                at += 2;
            }
            const unsigned char* element = bytes + layout.offset + n * layout.width;
            if (layout.isInteger)
                at = PutDecimal(at, static_cast<qint16>(static_cast<quint16>(element[0] | element[1] << 8)));
            else
                at = putElement(at, element, layout.width, t);
        }
        if (list)
            *at++ = ']';
    }
    *at++ = '}';
    out.commit(at);
}

// "1, 4, 7-9": record numbers in ascending order, runs of neighbours as ranges; after kMostRanges of them
// only the count of the rest.
constexpr std::size_t kMostRanges = 20;
QString recordRanges(const std::vector<int>& records)
{
    QString text;
    std::size_t ranges = 0;
    for (std::size_t i = 0; i < records.size();) {
        if (ranges == kMostRanges) {
            text += QStringLiteral(" and %1 more").arg(records.size() - i);
            break;
        }
        std::size_t j = i;
        while (j + 1 < records.size() && records[j + 1] == records[j] + 1)
            ++j;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QString::number(records[i]);
        if (j > i)
            text += u'-' + QString::number(records[j]);
        ++ranges;
        i = j + 1;
    }
    return text;
}

struct Problem {
    int record = 0; // the first record concerned; 0 when the problem is not one of records
    QString text;
};

// What check reports of a library as the editor reads it.
struct CheckResult {
    qint64 bytes = 0;
    int records = 0; // records the editor reads from the file
    qint64 trailingBytes = 0; // bytes after the last whole record, which the editor ignores
    bool shortFile = false; // 1 to 830 bytes: they fill the start of record 1
    bool empty = false;
    QList<Problem> problems;
};

// Runs of neighbouring records that share a problem.
struct RecordRun {
    int first;
    int last;
};

// A bend direction outside 0 to 4, the same in neighbouring records.
struct DirectionRun {
    int first;
    int last;
    int element;
    qint16 value;
    char code[3]; // the first record's code as stored
};

// Sorts (key << 32 | record), records ascending, by key in two stable passes of 13 bits: a key has 26.
void sortByKey(std::vector<std::uint64_t>& entries)
{
    constexpr int kBits = 13;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    static_assert(2 * kBits >= 26, "a key is its length (2 bits) above three bytes");
    std::vector<std::uint64_t> other(entries.size());
    std::vector<std::size_t> starts(kBuckets);
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = 32 + pass * kBits;
        std::fill(starts.begin(), starts.end(), 0);
        for (const std::uint64_t e : entries)
            ++starts[e >> shift & (kBuckets - 1)];
        std::size_t sum = 0;
        for (std::size_t& start : starts)
            sum += std::exchange(start, sum);
        for (const std::uint64_t e : entries)
            other[starts[e >> shift & (kBuckets - 1)]++] = e;
        entries.swap(other);
    }
}

// Problems of one kind listed before the rest is only counted: a damaged library of a million records
// would otherwise give millions of lines, and hold them all.
constexpr std::size_t kMostDirectionRuns = 1000;
// How far ahead of the record looked at its successors' bytes are fetched.
constexpr int kPrefetchRecords = 8;

// From one pass over the library, a block at a time; what is kept grows with the problems found, not with
// the library (but for the codes' keys, eight bytes a record, which the search for duplicates needs).
// `each`, when given, is handed every record as it is read.
CheckResult checkLibrary(LibraryReader& reader, const std::function<void(const char*, int)>& each = {})
{
    CheckResult result;
    std::vector<std::uint64_t> keys; // (key << 32 | record) of every record whose code is not blank
    std::vector<RecordRun> blanks;
    std::vector<DirectionRun> directions;
    std::array<DirectionRun, 9> open{}; // per element, the run the last record may extend; first 0 for none
    qint64 directionsOver = 0; // bad directions beyond the runs listed
    int lastOver = 0;
    bool firstAllZero = true;
    const BendFieldLayout& directionLayout = LayoutOf(BendField::BendDirections);
    int openRuns = 0;
    const auto close = [&](DirectionRun& run) {
        if (run.first == 0)
            return;
        --openRuns;
        if (directions.size() < kMostDirectionRuns) {
            directions.push_back(run);
        } else {
            directionsOver += run.last - run.first + 1;
            lastOver = std::max(lastOver, run.last);
        }
        run.first = 0;
    };
    while (const char* at = reader.next()) {
        const int record = reader.record();
        if (each)
            each(at, record);
        if (record == 1)
            firstAllZero = std::all_of(at, at + kRecordSize, [](char c) { return c == 0; });
        const TypeNameKey key = TypeNameKeyOfBytes(at, 3);
        if (IsBlankTypeNameKey(key)) {
            if (!blanks.empty() && blanks.back().last == record - 1)
                blanks.back().last = record;
            else
                blanks.push_back({record, record});
        } else {
            keys.push_back(static_cast<std::uint64_t>(key) << 32 | static_cast<std::uint32_t>(record));
        }
        // The two lines of a record looked at are far apart, too far for the processor to fetch them ahead
        // by itself. (A fetch ahead past the end of the block is dropped, never a fault.)
#if defined(__GNUC__)
        __builtin_prefetch(at + kPrefetchRecords * kRecordSize);
        __builtin_prefetch(at + kPrefetchRecords * kRecordSize + directionLayout.offset);
#endif
        const auto* directions = reinterpret_cast<const unsigned char*>(at + directionLayout.offset);
        bool allInRange = openRuns == 0;
        for (int n = 0; n < directionLayout.count && allInRange; ++n)
            allInRange = directions[2 * n + 1] == 0 && directions[2 * n] <= 4;
        if (allInRange)
            continue;
        for (int n = 0; n < directionLayout.count; ++n) {
            const unsigned char* d = directions + 2 * n;
            const auto value = static_cast<qint16>(static_cast<quint16>(d[0] | d[1] << 8));
            DirectionRun& run = open[static_cast<std::size_t>(n)];
            if (value >= 0 && value <= 4) {
                close(run);
                continue;
            }
            if (run.first != 0 && run.value == value && run.last == record - 1) {
                run.last = record;
                continue;
            }
            close(run);
            run = {record, record, n + 1, value, {at[0], at[1], at[2]}};
            ++openRuns;
        }
    }
    for (DirectionRun& run : open)
        close(run);

    result.bytes = reader.bytes();
    result.shortFile = reader.shortFile();
    result.records = reader.record();
    result.trailingBytes = reader.trailingBytes();
    // No records, or a single all-zero record as the editor writes for an empty library.
    result.empty = result.bytes == 0 || (result.bytes <= kRecordSize && firstAllZero);
    const auto problem = [&](int record, const QString& text) { result.problems.append({record, text}); };
    if (result.shortFile)
        problem(1,
            QStringLiteral("the file holds %1 bytes, less than one record of %2: the editor reads them as the start "
                           "of record 1, the rest of it zero, and the next save writes that record whole")
                .arg(result.bytes)
                .arg(kRecordSize));
    if (result.trailingBytes > 0)
        problem(0,
            QStringLiteral("%1 bytes after the last whole record are ignored and gone after the next save")
                .arg(result.trailingBytes));
    if (!result.empty) {
        for (const RecordRun& run : blanks) {
            if (run.first == run.last)
                problem(run.first, QStringLiteral("record %1 has a blank code").arg(run.first));
            else
                problem(run.first, QStringLiteral("records %1-%2 have a blank code").arg(run.first).arg(run.last));
        }
        // Codes held more than once, in order of their first record, found on the codes' raw bytes.
        sortByKey(keys);
        struct Duplicate {
            TypeNameKey key;
            std::vector<int> records;
        };
        std::vector<Duplicate> duplicates;
        for (std::size_t i = 0; i < keys.size();) {
            std::size_t j = i + 1;
            while (j < keys.size() && keys[j] >> 32 == keys[i] >> 32)
                ++j;
            if (j - i > 1) {
                Duplicate duplicate{static_cast<TypeNameKey>(keys[i] >> 32), {}};
                for (std::size_t k = i; k < j; ++k)
                    duplicate.records.push_back(static_cast<int>(static_cast<std::uint32_t>(keys[k])));
                duplicates.push_back(std::move(duplicate));
            }
            i = j;
        }
        std::vector<std::uint64_t>().swap(keys);
        std::sort(duplicates.begin(), duplicates.end(),
            [](const Duplicate& a, const Duplicate& b) { return a.records[0] < b.records[0]; });
        for (const Duplicate& duplicate : duplicates) {
            QByteArray code;
            for (int i = 0; i < static_cast<int>(duplicate.key >> 24); ++i)
                code += static_cast<char>(duplicate.key >> (16 - 8 * i));
            problem(duplicate.records[1],
                QStringLiteral("code %1 is held by records %2")
                    .arg(printable(DecodeWindows1252(code)), recordRanges(duplicate.records)));
        }
    }
    std::sort(directions.begin(), directions.end(), [](const DirectionRun& a, const DirectionRun& b) {
        return a.first != b.first ? a.first < b.first : a.element < b.element;
    });
    for (const DirectionRun& run : directions) {
        if (run.first == run.last)
            problem(run.first,
                QStringLiteral("record %1 (%2) bend direction %3 is %4, outside 0 to 4")
                    .arg(run.first)
                    .arg(printable(TrimAll(DecodeWindows1252(QByteArrayView(run.code, 3)))))
                    .arg(run.element)
                    .arg(run.value));
        else
            problem(run.first,
                QStringLiteral("records %1-%2 bend direction %3 is %4, outside 0 to 4")
                    .arg(run.first)
                    .arg(run.last)
                    .arg(run.element)
                    .arg(run.value));
    }
    if (directionsOver > 0)
        problem(0,
            QStringLiteral("and %1 more bend directions outside 0 to 4, up to record %2")
                .arg(directionsOver)
                .arg(lastOver));
    return result;
}

} // namespace

int RunList(const ListRequest& request, CliStreams io)
{
    LibraryReader reader(request.library, LibraryReader::Empty::BlankRecord);
    const ByteForms& t = forms();
    if (request.json)
        io.out << '[';
    while (const char* record = reader.next()) {
        const auto [code, size] = trimmedCode(record);
        char* at = io.out.room(64);
        if (request.json) {
            if (reader.record() > 1)
                *at++ = ',';
            std::memcpy(at, "\n  {\"record\": ", 14);
            at = PutDecimal(at + 14, reader.record());
            std::memcpy(at, ", \"code\": \"", 11);
            at = put(at + 11, code, size, t.json);
            std::memcpy(at, "\"}", 2);
            at += 2;
        } else {
            at = PutDecimal(at, reader.record());
            *at++ = '\t';
            at = put(at, code, size, t.shown);
            *at++ = '\n';
        }
        io.out.commit(at);
    }
    if (request.json)
        io.out << "\n]\n";
    return kExitDone;
}

int RunShow(const ShowRequest& request, CliStreams io)
{
    const BendTypeRecords found = FindBendTypeRecords(request.library, request.code);
    EditingSheet sheet;
    sheet.savearraytobtx(found.records, request.code);
    if (request.json) {
        const auto [code, size] = trimmedCode(found.records[1].bytes().data());
        char* at = io.out.room(64);
        std::memcpy(at, "{\"record\": ", 11);
        at = PutDecimal(at + 11, found.first);
        std::memcpy(at, ", \"code\": \"", 11);
        at = put(at + 11, code, size, forms().json);
        std::memcpy(at, "\", \"lines\": [", 13);
        io.out.commit(at + 13);
    }
    for (int line = 1; line <= kShownLines; ++line) {
        QString text = sheet.line(line);
        while (text.endsWith(u' '))
            text.chop(1);
        if (!request.json) {
            io.out << printable(text) << '\n';
            continue;
        }
        io.out << (line > 1 ? ",\n  {\"line\": " : "\n  {\"line\": ") << line << ", \"prompt\": ";
        putJson(io.out, TrimAll(text.left(EditingSheet::kPartWidth)));
        io.out << ", \"value\": ";
        putJson(io.out, TrimAll(text.mid(EditingSheet::kPartWidth)));
        io.out << '}';
    }
    if (request.json)
        io.out << "\n]}\n";
    return kExitDone;
}

int RunDump(const DumpRequest& request, CliStreams io)
{
    LibraryReader reader(request.library, LibraryReader::Empty::BlankRecord);
    std::optional<TypeNameKeyMatcher> matcher;
    if (request.code) {
        const std::optional<TypeNameKey> key = TypeNameKeyOfText(*request.code);
        if (!key)
            Fail(kExitNotFound,
                QStringLiteral("%1 holds no bend type %2").arg(reader.shown(), printable(*request.code)));
        matcher.emplace(*key);
    }
    bool first = true;
    while (const char* record = reader.next()) {
        if (matcher && !matcher->matches(record))
            continue;
        io.out << (first ? "[\n  " : ",\n  ");
        first = false;
        putRecord(io.out, reader.record(), record);
    }
    // Nothing is written for a code that no record holds: the failure is all there is to say.
    if (first && matcher)
        Fail(kExitNotFound, QStringLiteral("%1 holds no bend type %2").arg(reader.shown(), printable(*request.code)));
    io.out << (first ? "[\n]\n" : "\n]\n");
    return kExitDone;
}

int RunCheck(const CheckRequest& request, CliStreams io)
{
    LibraryReader reader(request.library);
    // The formulas are checked from the same pass: standard input can be read only once.
    std::optional<LibraryFormulaCheck> formulaCheck;
    if (request.formulas)
        formulaCheck.emplace();
    const CheckResult result = checkLibrary(reader, [&](const char* record, int number) {
        if (formulaCheck)
            formulaCheck->add(record, number);
    });
    const LibraryFindings formulas = formulaCheck ? formulaCheck->finish() : LibraryFindings();
    const int formulaProblems = formulas.errors + (request.strict ? formulas.warnings : 0);
    const int exit = result.problems.isEmpty() && formulaProblems == 0 ? kExitDone : kExitProblems;
    if (request.json) {
        io.out << "{\"file\": ";
        putJson(io.out, request.library.given);
        io.out << ", \"bytes\": " << result.bytes << ", \"records\": " << result.records
               << ", \"trailingBytes\": " << result.trailingBytes
               << ", \"empty\": " << (result.empty ? "true" : "false") << ", \"problems\": [";
        for (qsizetype i = 0; i < result.problems.size(); ++i) {
            const Problem& p = result.problems[i];
            io.out << (i > 0 ? ",\n  {" : "\n  {");
            if (p.record > 0)
                io.out << "\"record\": " << p.record << ", ";
            io.out << "\"text\": ";
            putJson(io.out, p.text);
            io.out << '}';
        }
        io.out << (result.problems.isEmpty() ? "]" : "\n]");
        if (request.formulas) {
            io.out << ", \"findings\": [";
            for (qsizetype i = 0; i < formulas.findings.size(); ++i) {
                const LibraryFinding& f = formulas.findings[i];
                io.out << (i > 0 ? ",\n  {\"code\": " : "\n  {\"code\": ");
                putJson(io.out, f.code);
                io.out << ", \"record\": " << f.record << ", \"line\": " << f.finding.line
                       << ", \"column\": " << f.finding.column << ", \"severity\": ";
                putJson(io.out, SeverityName(f.finding.severity));
                io.out << ", \"message\": ";
                putJson(io.out, f.finding.message);
                io.out << '}';
            }
            io.out << (formulas.findings.isEmpty() ? "]" : "\n]");
        }
        io.out << "}\n";
        return exit;
    }
    io.out << "records: " << result.records << (result.empty ? " (an empty library)" : "") << '\n';
    io.out << "trailing bytes: " << result.trailingBytes << '\n';
    for (const Problem& p : result.problems)
        io.out << "problem: " << p.text << '\n';
    for (const LibraryFinding& f : formulas.findings)
        io.out << FindingText(f) << '\n';
    const qsizetype count = result.problems.size() + formulaProblems;
    if (count == 0)
        io.out << "no problems found\n";
    else
        io.out << count << (count == 1 ? " problem" : " problems") << " found\n";
    if (request.formulas && !request.strict && formulas.warnings > 0)
        io.out << formulas.warnings << (formulas.warnings == 1 ? " formula warning" : " formula warnings")
               << " (not counted as problems without --strict)\n";
    return exit;
}
