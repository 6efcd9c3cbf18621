/*
 * Checks an editing session from loading a library to saving it. The session holds the library in
 * memory, the sheet, the code being edited and the steps for undo and redo; an entry changes sheet
 * and record together. The file is written by a save, which first merges what other workstations
 * have stored since. The fixture sets up a library on a temporary drive C and loads it, so each
 * test starts from a fresh copy.
 */
#include "editor/libraryeditsession.h"

#include "fakes.h"
#include "librarybytes.h"
#include "tempdrives.h"
#include "util/text.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kLibrary = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");

// A session on drive C's library of H51 (bend deducts in radian form, a tag length formula) and A1.
class EditSession : public ::testing::Test {
protected:
    // The bend deduct is stored in radian form already, and the spare bytes appear on no sheet
    // line, so tests can check that editing leaves both as they are.
    void SetUp() override
    {
        settings.DataDrive = QStringLiteral("C:");
        settings.FileRetryMillis = 50;
        BendTypeLibrary library(2);
        library[1].setTypeName(QStringLiteral("H51"));
        library[1].setDimLetters(QStringLiteral("BCDE"));
        library[1].setLengthFormula(QStringLiteral("B+C+D+E"));
        library[1].setBendDeduct(1, QStringLiteral("CD=180*(PI/180)-ARCTAN(K/H)"));
        library[1].setSpare(QByteArray("kept as it is"));
        library[2].setTypeName(QStringLiteral("A1"));
        drives.writeFile(kLibrary, bytesOf(library));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an
        // empty session.
        ASSERT_TRUE(session.load(clock).loaded);
    }

    // Gives a reference into the live library. Tests that compare before and after must copy the
    // record, or they would compare it with itself. It stands for H51 while that is record 1.
    const BendTypeRecord& h51() const { return session.library()[1]; }
    QString stored(int line) const
    {
        const std::optional<SheetLineField> f = SheetFieldForLine(line);
        if (f->field == BendField::BendDirections)
            return QString::number(h51().bendDirection(f->element));
        return TrimAll(h51().text(f->field, f->element));
    }
    // Takes prompts and values of all lines, so an undo that touched a wrong line would show.
    QStringList lines() const
    {
        QStringList out;
        for (int n = 1; n <= EditingSheet::kLines; ++n)
            out << session.sheet().line(n);
        return out;
    }
    static QStringList titles(const LibraryEditSession::EntryOutcome& entry)
    {
        QStringList out;
        for (const EntryNotice& n : entry.notices)
            out << n.title;
        return out;
    }

    TempDrives drives;
    FixedClock clock;
    // Declared before session because members are built in order of declaration and session is
    // built from it. SetUp fills in the values afterwards, but before load().
    ProgramSettings settings;
    LibraryEditSession session{settings};
};

TEST_F(EditSession, APickShowsTheRecordOnTheSheetAndNoneShowsPromptsAlone)
{
    EXPECT_TRUE(session.currentBendType().isEmpty());
    EXPECT_TRUE(IsBlank(session.sheet().value(2)));
    EXPECT_EQ(session.sheet().prompt(2).trimmed(), QStringLiteral("Dimension Letters for this Type ex BCD"));

    session.pick(QStringLiteral("H51"));
    EXPECT_TRUE(session.isCurrent(QStringLiteral(" h51 ")));
    EXPECT_EQ(TrimAll(session.sheet().value(2)), QStringLiteral("BCDE"));
    EXPECT_EQ(TrimAll(session.sheet().value(8)), QStringLiteral("CD=180*(PI/180)-ARCTAN(K/H)"));

    // An unknown code clears the values of the bend type shown before. Picking is not an edit, so
    // there is nothing to undo.
    session.pick(QStringLiteral("ZZ9"));
    EXPECT_TRUE(IsBlank(session.sheet().value(2)));
    EXPECT_FALSE(session.canUndo());
}

TEST_F(EditSession, AnEntryOnEveryKindOfLineReachesSheetAndRecordAsTheCellShowsIt)
{
    session.pick(QStringLiteral("H51"));
    struct Case {
        int line;
        QString entry;
        QString cell;
        QStringList titles;
    };
    const QString tooLong = QStringLiteral("Value Too Long");
    const Case cases[] = {
        {1, QStringLiteral("l"), QStringLiteral("L"), {}},
        {2, QStringLiteral("abcdefghjklmn"), QStringLiteral("ABCDEFGHJKLM"), {tooLong}},
        {4, QStringLiteral("+2*j"), QStringLiteral("+2*J"), {}},
        {5, QStringLiteral("g135"), QStringLiteral("G135"), {}},
        {6, QStringLiteral("a1800"), QStringLiteral("A180"), {tooLong}},
        {8, QStringLiteral("CD=180*(PI/180)-ARCTAN(K/H)"), QStringLiteral("CD=180*(PI/180)-ARCTAN(K/H)"), {}},
        {9, QStringLiteral("ab=22.5"), QStringLiteral("AB=22.5*(PI/180)"), {}},
        {16, QStringLiteral("AB=1800-X"), QStringLiteral("AB=1800-X"), {}},
        {17, QStringLiteral("ab=.5*j"), QStringLiteral(".5*J"), {QStringLiteral("Non-angle based bend deduct")}},
        {19, QStringLiteral("chk"), QStringLiteral("CHK"), {}},
        {25, QStringLiteral("o=b+d+f+2*k"), QStringLiteral("O=B+D+F+2*K"), {}},
        {31, QStringLiteral("a0205s"), QStringLiteral("A0205S"), {}},
        {47, QStringLiteral("a02011028"), QStringLiteral("A02011028"), {}},
        {58, QStringLiteral("2"), QStringLiteral("2"), {}},
        {59, QStringLiteral("7"), QString(), {QStringLiteral("Bend Direction Invalid")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LibraryEditSession::EntryOutcome entry = session.applyEntry(c.line, c.entry);
        EXPECT_EQ(entry.cell, c.cell);
        EXPECT_EQ(titles(entry), c.titles);
        EXPECT_FALSE(entry.otherLinesChanged);
        EXPECT_EQ(TrimAll(session.sheet().value(c.line)), c.cell);
        // A refused direction shows as a blank cell but is stored as the number 0.
        EXPECT_EQ(stored(c.line), c.line == 59 ? QStringLiteral("0") : c.cell);
    }
    EXPECT_EQ(h51().spare().left(13), QByteArray("kept as it is"));

    // A line without a field keeps its text on the sheet alone.
    const BendTypeRecord before = h51();
    session.applyEntry(7, QStringLiteral("note"));
    EXPECT_EQ(TrimAll(session.sheet().value(7)), QStringLiteral("NOTE"));
    EXPECT_TRUE(h51() == before);
}

TEST_F(EditSession, ATagLengthFormulaOver20CharactersGoesOnToTheNextLine)
{
    session.pick(QStringLiteral("H51"));
    const LibraryEditSession::EntryOutcome entry = session.applyEntry(3, QStringLiteral("A+B+C+D+E+F+G+H+J+K+LLM"));
    EXPECT_TRUE(entry.otherLinesChanged);
    EXPECT_EQ(titles(entry), QStringList{QStringLiteral("Length Formula: A+B+C+D+E+F+G+H+J+K+LLM")});
    EXPECT_EQ(TrimAll(session.sheet().value(3)), QStringLiteral("A+B+C+D+E+F+G+H+J+K+"));
    EXPECT_EQ(TrimAll(session.sheet().value(4)), QStringLiteral("LLM"));
    EXPECT_EQ(h51().lengthFormula(), QStringLiteral("A+B+C+D+E+F+G+H+J+K+"));
    EXPECT_EQ(TrimAll(h51().lengthFormula2()), QStringLiteral("LLM"));
}

TEST_F(EditSession, UndoAndRedoPutSheetAndRecordsBackExactlyAndTidyNothingAgain)
{
    session.pick(QStringLiteral("H51"));
    // Copies of sheet and record are taken after each step, because undo must restore the exact
    // text and not run the entry through the tidy-up again.
    const QStringList start = lines();
    const BendTypeRecord startRecord = h51();
    session.applyEntry(9, QStringLiteral("cd=180-arctan(k/h)"));
    const QStringList first = lines();
    const BendTypeRecord firstRecord = h51();
    EXPECT_EQ(stored(9), QStringLiteral("CD=180*(PI/180)-ARCTAN(K/H)"));
    session.applyEntry(3, QStringLiteral("A+B+C+D+E+F+G+H+J+K+LLM"));
    const QStringList second = lines();
    const BendTypeRecord secondRecord = h51();

    EXPECT_EQ(session.undo(), 3);
    EXPECT_EQ(lines(), first);
    EXPECT_TRUE(h51() == firstRecord);
    EXPECT_EQ(session.undo(), 9);
    EXPECT_EQ(lines(), start);
    EXPECT_TRUE(h51() == startRecord);
    // With no step left, the result is empty and nothing changes.
    EXPECT_EQ(session.undo(), std::nullopt);

    EXPECT_EQ(session.redo(), 9);
    EXPECT_EQ(session.redo(), 3);
    EXPECT_EQ(lines(), second);
    EXPECT_TRUE(h51() == secondRecord);
    EXPECT_EQ(session.redo(), std::nullopt);

    // An entry that changes nothing is no step; a new one ends what could be redone.
    session.undo();
    session.applyEntry(9, QStringLiteral("CD=180*(PI/180)-ARCTAN(K/H)"));
    EXPECT_TRUE(session.canRedo());
    session.applyEntry(10, QStringLiteral("bc=45"));
    EXPECT_FALSE(session.canRedo());
}

TEST_F(EditSession, ASaveWritesTheLibraryAndSaysWhatTheMergeDid)
{
    session.pick(QStringLiteral("H51"));
    EXPECT_TRUE(session.libraryAsOnFile());
    session.applyEntry(2, QStringLiteral("xyz"));
    EXPECT_FALSE(session.libraryAsOnFile());
    // Neither merge in this test has a conflict, so a call is a failure. ADD_FAILURE lets the test
    // go on, and the returned choice is there because the callback must return one.
    const auto noQuestion = [](const MergeConflict&, const QString&) {
        ADD_FAILURE() << "no question";
        return MergeChoice::Theirs;
    };
    LibraryEditSession::SaveOutcome saved = session.save(noQuestion);
    EXPECT_TRUE(saved.saved);
    // Nobody else has written the file, so the merge brings nothing new into memory.
    EXPECT_FALSE(saved.memoryChanged);
    EXPECT_TRUE(session.libraryAsOnFile());
    EXPECT_EQ(drives.readFile(kLibrary), bytesOf(session.library()));

    // Another workstation changes the bend type being edited and deletes A1: the sheet shows the merge.
    BendTypeLibrary theirs = libraryOf(drives.readFile(kLibrary));
    theirs[1].setHook(1, QStringLiteral("A90"));
    theirs.remove(2);
    // This counts as a save by someone else, so the lack of A1 is read as a deletion. Writing the
    // bytes with writeFile alone would look like a cut file and make the save fail.
    savedElsewhere(drives, kLibrary, theirs);
    saved = session.save(noQuestion);
    EXPECT_TRUE(saved.saved);
    EXPECT_TRUE(saved.memoryChanged);
    EXPECT_TRUE(saved.currentRemoved.isEmpty());
    EXPECT_TRUE(session.removedByLastSave(QStringLiteral("a1")));
    // The hook came from the other workstation and the dimension letters from this session; both
    // must be on the sheet after the merge.
    EXPECT_EQ(TrimAll(session.sheet().value(5)), QStringLiteral("A90"));
    EXPECT_EQ(TrimAll(session.sheet().value(2)), QStringLiteral("XYZ"));

    // And then deletes it: nothing is being edited any more.
    theirs = libraryOf(drives.readFile(kLibrary));
    theirs.remove(1);
    savedElsewhere(drives, kLibrary, theirs);
    saved = session.save(noQuestion);
    EXPECT_TRUE(saved.saved);
    // H51 had no unsaved changes here, so the deletion is accepted without a question. The code is
    // reported because the session has already cleared it.
    EXPECT_EQ(saved.currentRemoved, QStringLiteral("H51"));
    EXPECT_TRUE(session.currentBendType().isEmpty());
    EXPECT_TRUE(IsBlank(session.sheet().value(2)));
}

// A file that lost bend types with no save on record that deleted them was cut: the save fails and keeps
// them, and writes them back only once the user agrees.
TEST_F(EditSession, ACutFileIsNeverReadAsDeletions)
{
    const auto noQuestion = [](const MergeConflict&, const QString&) { return MergeChoice::Theirs; };
    BendTypeLibrary cut = libraryOf(drives.readFile(kLibrary));
    cut.remove(2);
    // Written directly, with no record of a save, which is what sets this apart from a real
    // deletion.
    drives.writeFile(kLibrary, bytesOf(cut));
    LibraryEditSession::SaveOutcome saved = session.save(noQuestion);
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.lostInFile, QStringList{QStringLiteral("A1")});
    // The failed save leaves both sides alone: memory still has two bend types and the file still
    // has one.
    EXPECT_EQ(session.library().count(), 2);
    EXPECT_EQ(libraryOf(drives.readFile(kLibrary)).count(), 1);

    // The consent must come before the next save, which then puts A1 back into the file.
    session.agreeToWriteBack();
    saved = session.save(noQuestion);
    EXPECT_TRUE(saved.saved) << saved.error.toStdString();
    EXPECT_EQ(drives.readFile(kLibrary), bytesOf(session.library()));
}

TEST_F(EditSession, ALibraryThatWasNotReadIsNeverSavedOver)
{
    // One record more than the limit, which makes the load refuse the file. The size is worked out
    // in 64 bits because the cast comes before the multiplication.
    QFile huge(drives.host(kLibrary));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    if (!huge.resize(qint64(kMaxLibraryRecords + 1) * BendTypeRecord::kSize))
        GTEST_SKIP() << "needs a sparse file: " << huge.errorString().toStdString();
    // Closed before the load, so that the session does not meet a file still open for writing.
    huge.close();
    // A new session is needed, as the fixture's own one has already loaded a good library.
    LibraryEditSession blocked(settings);
    const LibraryEditSession::LoadOutcome loaded = blocked.load(clock);
    EXPECT_FALSE(loaded.loaded);
    EXPECT_TRUE(loaded.error.contains(QStringLiteral("too large")));
    EXPECT_TRUE(blocked.saveBlocked());
    // Work in memory goes on although the load failed, so there is something to save when the save
    // is refused.
    blocked.create(QStringLiteral("N1"));
    const LibraryEditSession::SaveOutcome saved
        = blocked.save([](const MergeConflict&, const QString&) { return MergeChoice::Theirs; });
    EXPECT_FALSE(saved.saved);
    EXPECT_FALSE(saved.error.isEmpty());
    // The unchanged size shows that the refused save did not replace the file.
    EXPECT_EQ(QFileInfo(drives.host(kLibrary)).size(), qint64(kMaxLibraryRecords + 1) * BendTypeRecord::kSize);
}

TEST_F(EditSession, CreateDeleteImportAndCopy)
{
    session.pick(QStringLiteral("H51"));
    // H51 is in the library too, but being the current code takes precedence over Exists. T3 is in
    // no record and is reported because the program has it built in.
    EXPECT_EQ(session.checkNewCode(QStringLiteral("H51")), LibraryEditSession::NewCode::Current);
    EXPECT_EQ(session.checkNewCode(QStringLiteral("A1")), LibraryEditSession::NewCode::Exists);
    EXPECT_EQ(session.checkNewCode(QStringLiteral("T3")), LibraryEditSession::NewCode::BuiltIn);
    EXPECT_EQ(session.checkNewCode(QStringLiteral("N1")), LibraryEditSession::NewCode::Free);
    session.create(QStringLiteral("N1"));
    EXPECT_EQ(session.currentBendType(), QStringLiteral("N1"));
    // The new bend type is added as record 3 and becomes the current one.
    EXPECT_EQ(session.library().count(), 3);
    EXPECT_TRUE(session.remove(QStringLiteral("a1")));
    // The first call has removed A1, so a second finds nothing and returns false.
    EXPECT_FALSE(session.remove(QStringLiteral("A1")));
    EXPECT_EQ(session.library().count(), 2);

    // An import that replaces the bend type being edited takes its record as it is and shows it.
    BendTypeRecord incoming;
    incoming.setTypeName(QStringLiteral("N1"));
    incoming.setBendDeduct(1, QStringLiteral("AB=45"));
    BendTypeLibrary merge(1);
    merge[1] = incoming;
    drives.addDrive('A');
    drives.writeFile(QStringLiteral("A:\\BENDARIO.DAT"), bytesOf(merge));
    const LibraryEditSession::ImportOutcome imported
        = session.import(QStringLiteral("A:\\BENDARIO.DAT"), clock, [](const QString&) { return QStringLiteral("y"); });
    ASSERT_TRUE(imported.loaded);
    EXPECT_EQ(imported.counts.replaced, 1);
    EXPECT_TRUE(imported.currentReplaced);
    EXPECT_TRUE(session.library()[2] == incoming);
    EXPECT_EQ(TrimAll(session.sheet().value(8)), QStringLiteral("AB=45"));

    // The copy replaces the file of the same name that was just imported from A. It is compared
    // with the file on drive C, not with the library in memory.
    const LibraryEditSession::CopyOutcome copied = session.copyToFloppy(QStringLiteral("A"));
    EXPECT_TRUE(copied.copied) << copied.error.toStdString();
    EXPECT_EQ(drives.readFile(QStringLiteral("A:\\BENDARIO.DAT")), drives.readFile(kLibrary));
    // An empty answer names no drive, so nothing is copied.
    EXPECT_FALSE(session.copyToFloppy(QString()).copied);
}

} // namespace
