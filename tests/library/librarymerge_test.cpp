/*
 * Checks the three-way merge of bend type libraries: what the editor last read, what it holds now
 * and what the file holds now. Small libraries are written as text by lib() and turned back into
 * text by show(), so a case is a row of strings. Each row runs through the whole-library merge,
 * and again through the record by record one where that applies, whose result must agree. Further
 * tests cover remembered answers, deletions, spare bytes, the library digest and the keys that
 * decide when two codes are the same.
 */
#include "library/librarymerge.h"

#include "util/text.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "A=1 B=2 _": bend type A with dimension letters 1, B with 2, then an empty slot.
BendTypeLibrary lib(const char* text)
{
    // Slots count from 1, so item i goes to record i + 1. An item without '=' gets empty dimension
    // letters, since value(1) yields an empty string past the end of the list.
    const QStringList items = QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
    BendTypeLibrary library(static_cast<int>(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        if (items[i] == u"_")
            continue;
        const QStringList parts = items[i].split(u'=');
        library[i + 1].setTypeName(parts[0]);
        library[i + 1].setDimLetters(parts.value(1));
    }
    return library;
}

// Goes back to the notation of lib() with the padding trimmed off. It shows the code and dimension
// letters alone, so a difference in another field has to be checked apart.
QString show(const BendTypeLibrary& library)
{
    QStringList items;
    for (int i = 1; i <= library.count(); ++i) {
        if (IsBlank(library[i].typeName()))
            items << QStringLiteral("_");
        else
            items << TrimAll(library[i].typeName()) + u'=' + TrimAll(library[i].dimLetters());
    }
    return items.join(u' ');
}

// `removed` names the codes of `mine` that the merge drops; it is compared only when a merged text
// is expected, not for a conflict or a null.
struct MergeCase {
    const char* name;
    const char* base;
    const char* mine;
    const char* theirs; // nullptr: no file
    const char* merged; // nullptr: mine as it stands; "?A": a conflict about A
    const char* removed = "";
};

void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Merge : public testing::TestWithParam<MergeCase> { };

TEST_P(Merge, ByBendType)
{
    const MergeCase& c = GetParam();
    const BendTypeLibrary mine = lib(c.mine);
    // The null pointer passed on is what says there is no file; an empty library would say that
    // the file has no records.
    const BendTypeLibrary theirs = c.theirs ? lib(c.theirs) : BendTypeLibrary();
    const LibraryPrints base = c.base ? PrintsOf(lib(c.base)) : LibraryPrints();
    const MergeResult r = MergeLibraries(base, mine, c.theirs ? &theirs : nullptr, {});
    if (c.merged && c.merged[0] == '?') {
        ASSERT_EQ(r.conflicts.size(), 1u);
        EXPECT_EQ(r.conflicts[0].code, QString::fromLatin1(c.merged + 1));
        return;
    }
    ASSERT_TRUE(r.conflicts.empty()) << r.conflicts[0].code.toStdString();
    if (!c.merged) {
        EXPECT_FALSE(r.tookTheirs) << show(r.merged).toStdString();
        return;
    }
    EXPECT_TRUE(r.tookTheirs);
    EXPECT_EQ(show(r.merged), QString::fromLatin1(c.merged));
    QStringList removed;
    // The merge reports removed records by key, so the codes are looked up in `mine`, in its
    // order. In DeletedOnBothSidesLeavesOneEmptyRecord only B is found, since A was already gone
    // from `mine`.
    for (int i = 1; i <= mine.count(); ++i) {
        if (std::find(r.removed.begin(), r.removed.end(), CodeKey(mine[i])) != r.removed.end())
            removed << TrimAll(mine[i].typeName());
    }
    EXPECT_EQ(removed.join(u' '), QString::fromLatin1(c.removed));
}

// Where the record by record merge applies, it comes to the same as the merge by bend type.
TEST_P(Merge, InPlaceWhereItAppliesIsTheSame)
{
    const MergeCase& c = GetParam();
    if (!c.base || !c.theirs)
        return;
    const BendTypeLibrary mine = lib(c.mine);
    const BendTypeLibrary theirs = lib(c.theirs);
    const LibraryPrints base = PrintsOf(lib(c.base));
    const LibraryPrints theirsPrints = PrintsOf(theirs);
    ChangedRecords changed;
    for (int i = 1; i <= theirs.count(); ++i) {
        // A record past the end of the base counts as changed; testing that first also keeps the
        // index within the base. With a base of 2 and a file of 3 records, record 3 is added
        // without a comparison.
        if (static_cast<std::size_t>(i) > base.size()
            || theirsPrints[static_cast<std::size_t>(i - 1)] != base[static_cast<std::size_t>(i - 1)])
            changed.emplace_back(i, theirs[i]);
    }
    MergeResult inPlace;
    if (!MergeInPlace(base, mine, PrintsOf(mine), theirsPrints, changed, {}, inPlace))
        return;
    const MergeResult whole = MergeLibraries(base, mine, &theirs, {});
    ASSERT_EQ(inPlace.conflicts.size(), whole.conflicts.size());
    if (!whole.conflicts.empty()) {
        EXPECT_EQ(inPlace.conflicts[0].code, whole.conflicts[0].code);
        EXPECT_EQ(inPlace.conflicts[0].theirsPrint, whole.conflicts[0].theirsPrint);
        return;
    }
    EXPECT_EQ(inPlace.tookTheirs, whole.tookTheirs);
    // The patch holds only the records to replace, so it is laid over a copy of `mine`. When the
    // whole merge took nothing from the file, the copy must still read as `mine`.
    BendTypeLibrary patched = mine;
    for (const auto& [index, record] : inPlace.patch)
        patched[index] = record;
    EXPECT_EQ(show(patched), whole.tookTheirs ? show(whole.merged) : show(mine));
    EXPECT_EQ(inPlace.prints, PrintsOf(patched));
}

// The expected texts follow the file's order, with this editor's new codes after it. In
// MineOfADuplicatedCodeStandsAtItsFirstPlace, A changed here alone and B there alone; both A
// records go where the file has its first A, giving A=5 A=1 B=2. The names become part of the test
// names, so they must be unique and keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, Merge,
    testing::Values(MergeCase{"ChangedOnlyThere", "A=1 B=1", "A=1 B=1", "A=2 B=1", "A=2 B=1"},
        MergeCase{"ChangedOnlyHereIsMineAsItStands", "A=1 B=1", "A=2 B=1", "A=1 B=1", nullptr},
        MergeCase{"OneHereOneThere", "A=1 B=1", "A=2 B=1", "A=1 B=2", "A=2 B=2"},
        MergeCase{"SameChangeOnBothIsOneCopy", "A=1 B=1", "A=2 B=1", "A=2 B=1", nullptr},
        MergeCase{"SameChangeOnBothWithAnotherThere", "A=1 B=1", "A=2 B=1", "A=2 B=3", "A=2 B=3"},
        MergeCase{"ChangedDifferentlyOnBoth", "A=1 B=1", "A=2 B=1", "A=3 B=1", "?A"},
        MergeCase{"AddedOnBothDifferently", "A=1", "A=1 B=1", "A=1 B=2", "?B"},
        MergeCase{"AddedOnBothAlike", "A=1", "A=1 B=1", "A=1 B=1", nullptr},
        MergeCase{"DeletedThere", "A=1 B=1", "A=1 B=1", "B=1", "B=1", "A"},
        MergeCase{"DeletedThereChangedHere", "A=1 B=1", "A=2 B=1", "B=1", "?A"},
        MergeCase{"DeletedHereChangedThere", "A=1 B=1", "B=1", "A=2 B=1", "?A"},
        MergeCase{"DeletedHereWhileAnotherChangedThere", "A=1 B=1", "B=1", "A=1 B=2", "B=2"},
        MergeCase{"AddedThereKeepsTheFileOrder", "A=1 C=1", "A=1 C=1", "A=1 B=1 C=1", "A=1 B=1 C=1"},
        MergeCase{"NewHereAfterTheFilesOwn", "A=1", "A=1 X=1 W=1", "A=1 Y=1", "A=1 Y=1 X=1 W=1"},
        MergeCase{"FilesEmptySlotsStayAndAFilledSlotIsNew", "_ A=1", "X=1 A=1", "_ A=2", "_ A=2 X=1"},
        MergeCase{"DeletedOnBothSidesLeavesOneEmptyRecord", "A=1 B=1", "B=1", "A=1", "_", "B"},
        MergeCase{"CodesAreTheSameWithoutRegardToCase", "H51=1", "H51=1", "h51=2", "h51=2"},
        MergeCase{"AllRecordsOfACodeAreOneUnit", "A=1 B=1 A=1", "A=1 B=1 A=1", "A=1 B=1 A=2", "A=1 B=1 A=2"},
        MergeCase{
            "MineOfADuplicatedCodeStandsAtItsFirstPlace", "A=1 B=1 A=1", "A=5 B=1 A=1", "A=1 B=2 A=1", "A=5 A=1 B=2"},
        MergeCase{"NoFileAndNothingReadIsMine", nullptr, "A=1", nullptr, nullptr},
        MergeCase{"AFileThisEditorNeverReadKeepsItsBendTypes", nullptr, "X=1", "A=1 B=1", "A=1 B=1 X=1"},
        MergeCase{"NeverReadAndTheSameCodeOnBoth", nullptr, "A=1", "A=2", "?A"},
        MergeCase{"InPlaceOneHereOneThere", "A=1 B=1 C=1", "A=2 B=1 C=1", "A=1 B=1 C=3", "A=2 B=1 C=3"},
        MergeCase{"InPlaceBothTheSame", "A=1 B=1 C=1", "A=2 B=1 C=1", "A=2 B=1 C=1", nullptr},
        MergeCase{"InPlaceBothDiffer", "A=1 B=1 C=1", "A=2 B=1 C=1", "A=3 B=1 C=1", "?A"},
        MergeCase{"InPlaceADuplicatedCodeIsOneUnit", "A=1 B=1 A=1", "A=2 B=1 A=1", "A=1 B=1 A=3", "?A"}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(Merge, AnAnswerHoldsForTheFileAsItWasWhenAsked)
{
    const LibraryPrints base = PrintsOf(lib("A=1 B=1"));
    const BendTypeLibrary mine = lib("A=2 B=1");
    const BendTypeLibrary theirs = lib("A=3 B=1");
    MergeResult first = MergeLibraries(base, mine, &theirs, {});
    ASSERT_EQ(first.conflicts.size(), 1u);
    EXPECT_FALSE(first.conflicts[0].deletion);

    MergeAnswers answers;
    // The answer carries the print of the file's version it was given for, which is how a later
    // merge can tell that the file has changed since.
    answers.insert(first.conflicts[0].key, {MergeChoice::Mine, first.conflicts[0].theirsPrint});
    const MergeResult kept = MergeLibraries(base, mine, &theirs, answers);
    ASSERT_TRUE(kept.conflicts.empty());
    EXPECT_FALSE(kept.tookTheirs);

    // Under the same key this replaces the earlier answer: A=3 from the file now wins.
    answers.insert(first.conflicts[0].key, {MergeChoice::Theirs, first.conflicts[0].theirsPrint});
    const MergeResult taken = MergeLibraries(base, mine, &theirs, answers);
    EXPECT_EQ(show(taken.merged), QStringLiteral("A=3 B=1"));

    // The file changed again after the question: asked again.
    const BendTypeLibrary again = lib("A=4 B=1");
    EXPECT_EQ(MergeLibraries(base, mine, &again, answers).conflicts.size(), 1u);
}

TEST(Merge, ADeletionIsAskedAsOne)
{
    const BendTypeLibrary mine = lib("B=1");
    const BendTypeLibrary theirs = lib("A=2 B=1");
    const MergeResult r = MergeLibraries(PrintsOf(lib("A=1 B=1")), mine, &theirs, {});
    ASSERT_EQ(r.conflicts.size(), 1u);
    EXPECT_TRUE(r.conflicts[0].deletion);
    EXPECT_EQ(r.conflicts[0].code, QStringLiteral("A"));
}

TEST(Merge, TheSpareBytesCountAsAChange)
{
    BendTypeLibrary theirs = lib("A=1 B=1");
    // Both sides still show B=1, so only a comparison of the raw record finds this change. A has
    // changed here alone, and the merge must carry both.
    theirs[2].setSpare(QByteArray(154, 'x'));
    const BendTypeLibrary mine = lib("A=2 B=1");
    const MergeResult r = MergeLibraries(PrintsOf(lib("A=1 B=1")), mine, &theirs, {});
    ASSERT_TRUE(r.tookTheirs);
    EXPECT_EQ(r.merged[2].spare(), QByteArray(154, 'x'));
    EXPECT_EQ(TrimAll(r.merged[1].dimLetters()), QStringLiteral("2"));
}

// Start-up takes the digest from the merge base's prints, a save and the close from the records: the two must
// agree, and any change of a record, of their order or of their number must change it.
TEST(LibraryDigest, FromPrintsIsFromRecordsAndChangesWithTheLibrary)
{
    const BendTypeLibrary loaded = lib("A=1 B=2 _ C=3");
    const quint64 digest = DigestOf(PrintsOf(loaded));
    EXPECT_EQ(DigestOf(loaded), digest);
    // In turn: a changed field, two records swapped, the empty slot moved, the last record
    // dropped, an empty record added.
    for (const char* other : {"A=1 B=2 _ C=4", "B=2 A=1 _ C=3", "A=1 B=2 C=3 _", "A=1 B=2 _", "A=1 B=2 _ C=3 _"})
        EXPECT_NE(DigestOf(lib(other)), digest) << other;
    BendTypeLibrary spare = loaded;
    spare[4].setRaw(BendField::Spare, 1, QByteArray("x"));
    EXPECT_NE(DigestOf(spare), digest) << "a byte the editor does not show";
}

TEST(CodeKey, TheSameTextGivesTheSameKey)
{
    const auto key = [](const QByteArray& raw) {
        BendTypeRecord r;
        r.setRaw(BendField::TypeName, 1, raw);
        return CodeKey(r);
    };
    EXPECT_EQ(key(QByteArray("h51")), key(QByteArray("H51")));
    // The length is given because the text starts with a NUL, which would otherwise end it at
    // once. The leading NUL is trimmed like a blank.
    EXPECT_EQ(key(QByteArray("\0H5", 3)), key(QByteArray("H5 ")));
    EXPECT_EQ(key(QByteArray(" \0 ", 3)), 0u) << "blank, NUL, blank is blank";
    EXPECT_EQ(key(QByteArray("\0\0\0", 3)), 0u);
    EXPECT_NE(key(QByteArray("H 5")), key(QByteArray("H5 ")));
    // The literal is split so that the digit is not read as part of the hex escape.
    EXPECT_NE(key(QByteArray("\xe9"
                             "1 ")),
        key(QByteArray("E1 ")));
    EXPECT_EQ(key(QByteArray("\xe9"
                             "1 ")),
        key(QByteArray("\xc9"
                       "1 ")))
        << "é and É";
}

} // namespace
