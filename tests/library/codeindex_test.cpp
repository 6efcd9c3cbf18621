// Codes compared on their raw bytes, and the library's index by code against a plain scan after every
// kind of change.
#include "library/bendtypelibrary.h"
#include "util/codepage.h"
#include "util/text.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every code of three bytes from a few that trimming and case treat differently.
std::vector<QByteArray> SampleCodes()
{
    // NUL and blank are there for trimming, a and A for plain case, 7 for a character without
    // case. 0xE9 and 0xC9 are a small letter and its capital 0x20 apart, but the capital of 0xFF
    // is 0x9F, which no fixed distance gives. Nine bytes in three places make 729 codes.
    const char bytes[] = {'\0', ' ', 'a', 'A', '7', '\xE9', '\xC9', '\xFF', '\x9F'};
    std::vector<QByteArray> codes;
    for (char a : bytes)
        for (char b : bytes)
            for (char c : bytes)
                codes.push_back(QByteArray{} + a + b + c);
    return codes;
}

// Keys are made from raw bytes, so they have to agree with the slower comparison of decoded text
// on each of the 729 * 729 pairs, unequal ones included.
TEST(TypeNameKey, EqualExactlyWhenTheCodesAreTheSameText)
{
    const std::vector<QByteArray> codes = SampleCodes();
    for (const QByteArray& a : codes) {
        for (const QByteArray& b : codes) {
            const bool same = SameText(DecodeWindows1252(a), DecodeWindows1252(b));
            ASSERT_EQ(TypeNameKeyOfBytes(a.constData(), 3) == TypeNameKeyOfBytes(b.constData(), 3), same)
                << a.toHex().toStdString() << " against " << b.toHex().toStdString();
        }
    }
}

// A matcher is built once for a key and then tried on many codes without making a key for each. It
// is given only a pointer, so three bytes must be readable there.
TEST(TypeNameKeyMatcher, MatchesExactlyTheCodesWithTheKey)
{
    const std::vector<QByteArray> codes = SampleCodes();
    for (const QByteArray& wanted : codes) {
        const TypeNameKey key = TypeNameKeyOfBytes(wanted.constData(), 3);
        const TypeNameKeyMatcher matcher(key);
        for (const QByteArray& code : codes) {
            ASSERT_EQ(matcher.matches(code.constData()), TypeNameKeyOfBytes(code.constData(), 3) == key)
                << code.toHex().toStdString() << " against the key of " << wanted.toHex().toStdString();
        }
    }
}

TEST(TypeNameKey, OfTextMatchesTheRecordThatCarriesIt)
{
    struct Case {
        QString text;
        QByteArray record; // empty: no record can carry the text
    };
    const Case cases[] = {
        {QStringLiteral("h51"), QByteArray("H51")},
        {QStringLiteral("  z7 "), QByteArray("Z7 ")},
        {QString(QChar(0xE9)) + QStringLiteral("1"),
            QByteArray("\xC9"
                       "1 ")},
        {QString(QChar(0x0178)), QByteArray("\xFF\0\0", 3)},
        {QStringLiteral("ABCD"), QByteArray()},
        {QString(QChar(0x03A9)) + QStringLiteral("1"), QByteArray()}, // Greek, not in the code page
        {QString(), QByteArray("\0\0\0", 3)},
    };
    for (const Case& c : cases) {
        const std::optional<TypeNameKey> key = TypeNameKeyOfText(c.text);
        // Three NULs are a record of size 3, not an empty one, so the empty text does have a key.
        // No key is expected for four letters, or for a character outside the code page; blanks
        // around a code do not count towards its length.
        if (c.record.isEmpty()) {
            EXPECT_FALSE(key) << c.text.toStdString();
            continue;
        }
        ASSERT_TRUE(key) << c.text.toStdString();
        EXPECT_EQ(*key, TypeNameKeyOfBytes(c.record.constData(), 3)) << c.text.toStdString();
    }
}

TEST(UpperCase1252, IsTheSingleCapitalWhereTheCodePageHasIt)
{
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString upper = DecodeWindows1252(QByteArrayView(&byte, 1)).toUpper();
        const QByteArray encoded = EncodeWindows1252(upper);
        // Two things rule a capital out: sharp s becomes the two letters SS, and the micro sign's
        // Greek capital encodes as a question mark, which does not decode back to it. The byte
        // then stands for itself.
        const bool single = upper.size() == 1 && DecodeWindows1252(encoded) == upper;
        const auto expected = static_cast<unsigned char>(single ? encoded[0] : byte);
        EXPECT_EQ(UpperCase1252(static_cast<unsigned char>(b)), expected) << "byte " << b;
    }
    EXPECT_EQ(UpperCase1252(0xDF), 0xDF) << "sharp s has no one-letter capital";
    EXPECT_EQ(UpperCase1252(0xB5), 0xB5) << "micro sign's capital is Greek";
}

// The records whose code is the same text, found by looking at every one.
std::vector<int> Scan(const BendTypeLibrary& library, const QString& code)
{
    // The yardstick for the index: it uses no keys, and lists the record numbers from 1 in rising
    // order, as recordsWithCode must.
    std::vector<int> found;
    for (int i = 1; i <= library.count(); ++i) {
        if (SameText(library[i].typeName(), code))
            found.push_back(i);
    }
    return found;
}

// H51 and h51 are one code, as are Z7 with and without the blank in front, so lookups often have
// several records to find. K is what a blank code becomes when the data() step below writes its
// first byte.
const QStringList kCodes = {QStringLiteral("H51"), QStringLiteral("h51"), QStringLiteral("Z7"), QStringLiteral(" Z7"),
    QStringLiteral("A1"), QString(), QStringLiteral("K")};

void ExpectIndexAgreesWithScan(const BendTypeLibrary& library, const std::string& after)
{
    for (const QString& code : kCodes) {
        ASSERT_EQ(library.recordsWithCode(code), Scan(library, code)) << code.toStdString() << " after " << after;
        // find gives the first of several records with the code, and 0 when there is none.
        const std::vector<int> scanned = Scan(library, code);
        ASSERT_EQ(library.find(code), scanned.empty() ? 0 : scanned.front())
            << code.toStdString() << " after " << after;
    }
}

// The letters carry the step number in the test below, so records with the same code still differ
// and a mix-up between them is noticed.
BendTypeRecord Record(const QString& code, const QString& letters = QString())
{
    BendTypeRecord r;
    r.setTypeName(code);
    r.setDimLetters(letters);
    return r;
}

TEST(CodeIndex, StaysCurrentThroughEveryChange)
{
    // A model of plain records beside the library, so that the records themselves are checked too.
    BendTypeLibrary library;
    std::vector<BendTypeRecord> model(1);
    // A fixed seed gives the same steps on each run, so a failure can be repeated.
    QRandomGenerator random(15);
    const auto code = [&] { return kCodes[random.bounded(static_cast<int>(kCodes.size()))]; };
    const auto at = [&] { return 1 + random.bounded(library.count()); };
    for (int step = 0; step < 3000; ++step) {
        std::string what;
        switch (random.bounded(9)) {
        case 0: {
            if (step % 2) {
                const BendTypeRecord r = Record(code(), QString::number(step));
                library.append(r);
                model.push_back(r);
                what = "append";
            } else {
                // One of its own records, which growing may move.
                const int i = at();
                // The reference points into the library's own block. If append has to move to a
                // larger one, it must still copy the record from memory that is valid. as_const
                // picks the reading operator[], so no writable record is handed out.
                library.append(std::as_const(library)[i]);
                model.push_back(model[std::size_t(i - 1)]);
                what = "append of its own record";
            }
            break;
        }
        case 1: {
            const int i = at();
            const BendTypeRecord r = Record(code(), QString::number(step));
            library.replace(i, r);
            model[std::size_t(i - 1)] = r;
            what = "replace";
            break;
        }
        case 2: {
            const int i = at();
            const QString c = code();
            library.setTypeName(i, c);
            model[std::size_t(i - 1)].setTypeName(c);
            what = "setTypeName";
            break;
        }
        case 3: {
            const int i = at();
            library.remove(i);
            // The library never gets empty: removing its only record leaves a blank one, and the
            // model has to follow.
            if (model.size() == 1)
                model[0] = BendTypeRecord();
            else
                model.erase(model.begin() + (i - 1));
            what = "remove";
            break;
        }
        case 4: {
            // Lengths of 1 to 12 make it both shrink and grow, and keep the scan short. Records
            // added by growing are blank on both sides.
            const int n = 1 + random.bounded(12);
            library.resize(n);
            model.resize(std::size_t(n));
            what = "resize";
            break;
        }
        case 5: {
            // A change behind the library's back, through the writable record.
            const int i = at();
            const QString c = code();
            // The library hands out a reference and does not see the write that follows, so the
            // next lookup must not trust an index made before it.
            library[i].setTypeName(c);
            model[std::size_t(i - 1)].setTypeName(c);
            what = "operator[]";
            break;
        }
        case 6: {
            const int i = at();
            // Only the letters change here. The caller of this method leaves the code as it is,
            // and the index entry for the record stays right.
            library.recordKeepingCode(i).setDimLetters(QStringLiteral("XYZ"));
            model[std::size_t(i - 1)].setDimLetters(QStringLiteral("XYZ"));
            what = "recordKeepingCode";
            break;
        }
        case 7: {
            BendTypeLibrary copy = library;
            library = std::move(copy);
            what = "copy and move";
            break;
        }
        default: {
            // Bytes written straight into the block, as a read does.
            const int i = at();
            // The first byte of a record is the first of its code, so H51 turns into K51 and must
            // no longer be found under H51. The pointer is writable, and the library cannot see
            // what is written through it.
            library.data()[(i - 1) * BendTypeRecord::kSize] = 'K';
            model[std::size_t(i - 1)].bytes()[0] = 'K';
            what = "data()";
            break;
        }
        }
        ASSERT_EQ(library.count(), static_cast<int>(model.size())) << what;
        // Read through the const operator[], so that the check does not itself ask for a writable
        // record just before the index is tested.
        for (int i = 1; i <= library.count(); ++i)
            ASSERT_EQ(std::as_const(library)[i], model[std::size_t(i - 1)]) << what << " record " << i;
        ExpectIndexAgreesWithScan(library, what);
    }
}

// Shrinking to one record and growing to four must give blank records, not what the block held
// before. After the move the index still finds H51 in its new owner, while the old one is back to
// a single blank record.
TEST(CodeIndex, GrownRecordsAreZeroAndAMovedFromLibraryHoldsOneBlankRecord)
{
    BendTypeLibrary library(2);
    library.replace(1, Record(QStringLiteral("H51"), QStringLiteral("BCD")));
    library.resize(1);
    library.resize(4);
    EXPECT_TRUE(std::as_const(library)[2].isAllZero());
    EXPECT_TRUE(std::as_const(library)[4].isAllZero());
    BendTypeLibrary taken = std::move(library);
    EXPECT_EQ(taken.count(), 4);
    EXPECT_EQ(library.count(), 1); // NOLINT(bugprone-use-after-move): the library is never empty
    EXPECT_TRUE(std::as_const(library)[1].isAllZero());
    EXPECT_EQ(taken.find(QStringLiteral("h51")), 1);
}

TEST(CodeIndex, RebuildAfterRecordsWereReplacedWhole)
{
    BendTypeLibrary library(3);
    library.setTypeName(1, QStringLiteral("A1"));
    EXPECT_EQ(library.find(QStringLiteral("A1")), 1);
    // Whoever replaces the records in place, as a merged save does, rebuilds.
    BendTypeLibrary other(3);
    other.setTypeName(3, QStringLiteral("A1"));
    // The find above has already placed A1 at record 1. Copying three records over three moves it
    // to record 3, and after the rebuild the lookup must give 3 alone, without the old entry.
    std::memcpy(library.data(), std::as_const(other).data(), static_cast<std::size_t>(other.byteSize()));
    library.rebuildCodeIndex();
    EXPECT_EQ(library.recordsWithCode(QStringLiteral("a1")), std::vector<int>{3});
}

} // namespace
