/*
 * Checks the two commands that exchange bend type libraries with other drives: one merges a file
 * into the library in memory, the other copies the library file to a drive's root. A test builds
 * records with Record, packs them with Library and Bytes onto the temporary drives, queues the
 * answers the user will give, and clicks the real button. The results are read from the window's
 * library, the recorded message boxes and the sounds played. Import changes memory and leaves the
 * file on disk alone, while copy takes the file on disk and ignores unsaved changes in memory.
 */
#include "mainwindowfixture.h"

#include "util/text.h"

#include <QDir>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

const QString kFloppy = QStringLiteral("A:\\BENDARIO.DAT");
const QString kCrLf = QStringLiteral("\r\n");

// A record that carries its origin in fields the window does not show as well as in those it does.
BendTypeRecord Record(const QString& code, const QString& formula)
{
    BendTypeRecord r;
    r.setTypeName(code);
    r.setLengthFormula(formula);
    r.setSpare(formula.toLatin1());
    // 7 is above 4, the highest direction the grid accepts, so it survives an import only if the
    // record is taken over without going through the grid's checks.
    r.setBendDirection(9, 7);
    return r;
}

QByteArray Bytes(const BendTypeLibrary& library)
{
    // Makes a copy of the bytes, so the result stays valid after the library has changed or gone.
    return QByteArray(library.data(), library.byteSize());
}

BendTypeLibrary Library(const QList<BendTypeRecord>& records)
{
    BendTypeLibrary library(static_cast<int>(records.size()));
    // The list counts from 0 and the library from 1, hence the shift by one.
    for (int i = 0; i < records.size(); ++i)
        library[i + 1] = records[i];
    return library;
}

class ImportCopy : public MainWindowTest {
protected:
    void SetUp() override
    {
        // A cue is played only when its sound file exists. With both files on the drive before the
        // window starts, the tests can count the cues for done and alert separately.
        drives.writeFile(QStringLiteral("C:\\windows\\media\\tada.wav"), "RIFF");
        drives.writeFile(QStringLiteral("C:\\windows\\media\\music~16.wav"), "RIFF");
    }
    void startWith(const BendTypeLibrary& library)
    {
        // The library is written as raw bytes, so fields that the window cannot enter reach it as
        // well. It must hold at least one record, as the first one is opened for editing.
        drives.writeFile(kParmsPath, SetupSheet());
        drives.writeFile(kLibraryPath, Bytes(library));
        startWithFiles();
        edit(TrimAll(library[1].typeName()));
    }
    // Editing a bend type, so that a command hands the focus to the grid without the grid's reminder.
    void edit(const QString& code)
    {
        pick(code);
        t.dialogs.shown.clear();
    }
    void click(const char* button)
    {
        auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void import() { click("cmdImportandmergebendtypefile"); }
    void copy() { click("cmdCopytofloppy"); }
    int cues(const char* file) const
    {
        // Counts since the test began: clearing the shown messages does not reset the sounds.
        int n = 0;
        for (const QString& p : t.sound.played)
            n += p.endsWith(QString::fromLatin1(file)) ? 1 : 0;
        return n;
    }
    int doneCues() const { return cues("tada.wav"); }
    int alertCues() const { return cues("music~16.wav"); }
    QStringList boxes() const
    {
        // Joins title and text, so one comparison covers both and a failed check can print the
        // whole run of messages.
        QStringList out;
        for (const auto& s : t.dialogs.shown)
            out << s.title + u'|' + s.text;
        return out;
    }
    QString summary(const QString& path, int replaced, int added) const
    {
        // Two spaces stand before each number, one from the label and one added separately, so a
        // count of 3 reads "=  3".
        return QStringLiteral("Bend Type File ") + path + QStringLiteral(" Has been Imported and Merged") + kCrLf
            + kCrLf + QStringLiteral("Bend Types Replaced = ") + u' ' + QString::number(replaced) + kCrLf
            + QStringLiteral("Bend Types Added = ") + u' ' + QString::number(added) + kCrLf;
    }
};

TEST_F(ImportCopy, NewBendTypesAreAppendedInTheMergeFilesOrder)
{
    const BendTypeLibrary own = Library(
        {Record(QStringLiteral("H51"), QStringLiteral("OWN1")), Record(QStringLiteral("A1"), QStringLiteral("OWN2"))});
    startWith(own);
    pick(QStringLiteral("A1"));
    const QString gridBefore = grid()->text(2, 3);
    const QByteArray fileBefore = libraryFile();
    drives.addDrive('A');
    // The second record is blank and is passed over, which is why the summary says 3 added and the
    // checks below go from merge[1] to merge[3]. The new ones take places 3 to 5 in file order, Z9
    // before B2, while the list on screen sorts them.
    const BendTypeLibrary merge = Library({Record(QStringLiteral("Z9"), QStringLiteral("M1")), BendTypeRecord(),
        Record(QStringLiteral("B2"), QStringLiteral("M2")), Record(QStringLiteral("M5"), QStringLiteral("M3"))});
    drives.writeFile(kFloppy, Bytes(merge));
    t.dialogs.shown.clear();

    import(); // the default answer: the floppy
    ASSERT_EQ(t.dialogs.shown.size(), 2u) << boxes().join(u'\n').toStdString();
    EXPECT_EQ(t.dialogs.shown[0].text, QStringLiteral("Enter the Bend Type file name to Import and Merge"));
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Import Bend Type File"));
    EXPECT_EQ(t.dialogs.shown[0].defaultText, kFloppy);
    EXPECT_EQ(boxes()[1], QStringLiteral("Import Bend Type File|") + summary(kFloppy, 0, 3));

    ASSERT_EQ(window->library().count(), 5);
    EXPECT_TRUE(window->library()[1] == own[1]);
    EXPECT_TRUE(window->library()[2] == own[2]);
    EXPECT_TRUE(window->library()[3] == merge[1]);
    EXPECT_TRUE(window->library()[4] == merge[3]);
    EXPECT_TRUE(window->library()[5] == merge[4]);
    EXPECT_EQ(listed(),
        (QStringList{QStringLiteral("A1 "), QStringLiteral("B2 "), QStringLiteral("H51"), QStringLiteral("M5 "),
            QStringLiteral("Z9 ")}));
    EXPECT_EQ(grid()->text(2, 3), gridBefore);
    EXPECT_EQ(QApplication::focusWidget(), grid());
    // The merged library is in memory only at this point, so the file still equals the bytes read
    // before the import.
    EXPECT_EQ(libraryFile(), fileBefore);
    // No code was in conflict, so no question was asked and no cue played.
    EXPECT_EQ(t.sound.played.size(), 0);
}

TEST_F(ImportCopy, TheFirstNewBendTypeFillsAnEmptyLibrary)
{
    // An empty library is one blank record. The first new bend type takes its place instead of
    // following it, so two imports give a count of 2, not 3, yet both are reported as added.
    start({});
    drives.writeFile(QStringLiteral("C:\\IN\\MORE.DAT"),
        Bytes(Library(
            {Record(QStringLiteral("B2"), QStringLiteral("M1")), Record(QStringLiteral("C3"), QStringLiteral("M2"))})));
    // The answer is trimmed and put in upper case before use, as the path in the summary shows.
    t.dialogs.type(QStringLiteral("  c:\\in\\more.dat "));
    import();
    ASSERT_EQ(window->library().count(), 2);
    EXPECT_EQ(window->library()[1].typeName(), QStringLiteral("B2 "));
    EXPECT_EQ(window->library()[2].typeName(), QStringLiteral("C3 "));
    ASSERT_GE(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(t.dialogs.shown[1].text, summary(QStringLiteral("C:\\IN\\MORE.DAT"), 0, 2));
}

TEST_F(ImportCopy, ACodeHeldTwiceInTheMergeFileMeetsItselfAsAConflict)
{
    startWith(Library({Record(QStringLiteral("A1"), QStringLiteral("OWN"))}));
    drives.addDrive('A');
    // Codes are matched without regard to case and against the library as merged so far. Q1 is
    // added first, q1 then meets it and replaces it: one added, one replaced, two records in the
    // end. The question names the code as the incoming record spells it.
    drives.writeFile(kFloppy,
        Bytes(Library({Record(QStringLiteral("Q1"), QStringLiteral("FIRST")),
            Record(QStringLiteral("q1"), QStringLiteral("SECOND"))})));
    t.dialogs.type(kFloppy);
    t.dialogs.type(QStringLiteral("y"));
    import();
    ASSERT_EQ(window->library().count(), 2);
    EXPECT_EQ(TrimAll(window->library()[2].lengthFormula()), QStringLiteral("SECOND"));
    ASSERT_EQ(t.dialogs.shown.size(), 3u);
    EXPECT_EQ(t.dialogs.shown[1].text,
        QStringLiteral("q1: Bend Type to be Imported already exists.") + kCrLf + QStringLiteral("Replace? Y/N/All"));
    EXPECT_EQ(t.dialogs.shown[1].title, QStringLiteral("Import Bend Type q1"));
    EXPECT_EQ(t.dialogs.shown[1].defaultText, QStringLiteral(" "));
    EXPECT_EQ(t.dialogs.shown[2].text, summary(kFloppy, 1, 1));
    EXPECT_EQ(doneCues(), 1);
}

TEST_F(ImportCopy, ConflictAnswersYesNoAskAgainAndAll)
{
    const QStringList codes{
        QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3"), QStringLiteral("D4"), QStringLiteral("E5")};
    QList<BendTypeRecord> own;
    QList<BendTypeRecord> incoming;
    for (const QString& c : codes) {
        own << Record(c, QStringLiteral("OWN"));
        incoming << Record(c, QStringLiteral("NEW"));
    }
    startWith(Library(own));
    drives.addDrive('A');
    drives.writeFile(kFloppy, Bytes(Library(incoming)));
    t.dialogs.type(kFloppy);
    t.dialogs.type(QStringLiteral("y")); // A1 replaced
    t.dialogs.type(QStringLiteral("No")); // B2 kept: only the first character counts
    t.dialogs.type(QStringLiteral(" ")); // C3: the default asks again
    t.dialogs.type(QStringLiteral("x")); // and so does any other answer
    t.dialogs.type(QStringLiteral("all")); // C3, D4 and E5 replaced, no more questions
    import();

    // Shows that every queued answer was used, so All came into force at C3 and not before.
    EXPECT_TRUE(t.dialogs.allAnswered());
    QStringList formulas;
    for (int i = 1; i <= window->library().count(); ++i)
        formulas << TrimAll(window->library()[i].lengthFormula());
    EXPECT_EQ(formulas,
        (QStringList{QStringLiteral("NEW"), QStringLiteral("OWN"), QStringLiteral("NEW"), QStringLiteral("NEW"),
            QStringLiteral("NEW")}));
    EXPECT_TRUE(window->library()[1] == incoming[0]);
    // A1 is being edited: the grid shows the imported record as it is, and an edit keeps the rest of it.
    EXPECT_EQ(window->CurrentBendType(), QStringLiteral("A1"));
    EXPECT_EQ(grid()->text(2, 3), QStringLiteral("NEW"));
    QStringList titles;
    for (const auto& s : t.dialogs.shown)
        titles << s.title;
    EXPECT_EQ(titles,
        (QStringList{QStringLiteral("Import Bend Type File"), QStringLiteral("Import Bend Type A1"),
            QStringLiteral("Import Bend Type B2"), QStringLiteral("Import Bend Type C3"),
            QStringLiteral("Import Bend Type C3"), QStringLiteral("Import Bend Type C3"),
            QStringLiteral("Import Bend Type File")}));
    // A1, C3, D4 and E5 were replaced and B2 was kept, which makes 4.
    EXPECT_EQ(t.dialogs.shown.back().text, summary(kFloppy, 4, 0));
    // The cue goes with the question, not with the replacement: one for A1, one for B2 and three
    // for C3 make 5, although 4 records were replaced. D4 and E5 were taken without asking and so
    // without a cue.
    EXPECT_EQ(doneCues(), 5);
}

TEST_F(ImportCopy, TheBendTypeBeingEditedIsTakenAsImportedAndKeptByTheNextEdit)
{
    startWith(Library({Record(QStringLiteral("A1"), QStringLiteral("OWN"))}));
    BendTypeRecord incoming = Record(QStringLiteral("A1"), QStringLiteral("NEW"));
    // Degrees and a formula the tidy-up would convert: an import takes them as they are.
    incoming.setBendDeduct(1, QStringLiteral("AB=45"));
    incoming.setBendDeduct(2, QStringLiteral("CD=180-ARCTAN(K/H)"));
    drives.addDrive('A');
    drives.writeFile(kFloppy, Bytes(Library({incoming})));
    t.dialogs.type(kFloppy);
    t.dialogs.type(QStringLiteral("y"));
    import();
    EXPECT_TRUE(window->library()[1] == incoming);
    EXPECT_EQ(grid()->text(2, 8), QStringLiteral("AB=45"));

    // Editing one row must write that row's field alone. Were the whole grid taken back into the
    // record, AB=45 could be converted and the spare bytes, which have no row, could be lost.
    typeInto(2, QStringLiteral("bcd"));
    const BendTypeRecord& a1 = window->library()[1];
    EXPECT_EQ(TrimAll(a1.lengthFormula()), QStringLiteral("NEW"));
    EXPECT_EQ(TrimAll(a1.bendDeduct(1)), QStringLiteral("AB=45"));
    EXPECT_EQ(TrimAll(a1.bendDeduct(2)), QStringLiteral("CD=180-ARCTAN(K/H)"));
    EXPECT_EQ(TrimAll(a1.dimLetters()), QStringLiteral("BCD"));
    EXPECT_EQ(a1.spare(), incoming.spare());
}

TEST_F(ImportCopy, CancelAtAConflictKeepsWhatWasMergedAndReportsIt)
{
    startWith(Library({Record(QStringLiteral("A1"), QStringLiteral("OWN")),
        Record(QStringLiteral("B2"), QStringLiteral("OWN")), Record(QStringLiteral("C3"), QStringLiteral("OWN"))}));
    drives.addDrive('A');
    // N1 is new and goes in, A1 is replaced on Y, and Cancel at B2 ends the merge, so C3 and N2
    // are never reached. What was done is not undone: the summary still reports one replaced and
    // one added.
    drives.writeFile(kFloppy,
        Bytes(Library({Record(QStringLiteral("N1"), QStringLiteral("NEW")),
            Record(QStringLiteral("A1"), QStringLiteral("NEW")), Record(QStringLiteral("B2"), QStringLiteral("NEW")),
            Record(QStringLiteral("C3"), QStringLiteral("NEW")),
            Record(QStringLiteral("N2"), QStringLiteral("NEW"))})));
    t.dialogs.type(kFloppy);
    t.dialogs.type(QStringLiteral("Y"));
    t.dialogs.cancelInput();
    import();

    QStringList merged;
    for (int i = 1; i <= window->library().count(); ++i)
        merged << TrimAll(window->library()[i].typeName()) + u'=' + TrimAll(window->library()[i].lengthFormula());
    EXPECT_EQ(merged,
        (QStringList{
            QStringLiteral("A1=NEW"), QStringLiteral("B2=OWN"), QStringLiteral("C3=OWN"), QStringLiteral("N1=NEW")}));
    ASSERT_EQ(t.dialogs.shown.size(), 4u) << boxes().join(u'\n').toStdString();
    EXPECT_EQ(t.dialogs.shown[3].text, summary(kFloppy, 1, 1));
    EXPECT_EQ(listed().size(), 4);
}

TEST_F(ImportCopy, AMissingMergeFileIsToldWithTheAlert)
{
    start({QStringLiteral("A1")});
    edit(QStringLiteral("A1"));
    const BendTypeLibrary before = window->library();
    // No drive A at all: an empty floppy drive.
    import();
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(boxes()[1], QStringLiteral("Import Bend Type File|A:\\BENDARIO.DAT: File Not Found"));
    EXPECT_EQ(alertCues(), 1);
    EXPECT_TRUE(window->library() == before);

    t.dialogs.shown.clear();
    // This path exists but is a folder, and it gets the same answer as a file that is not there.
    t.dialogs.type(QStringLiteral("c:\\kordex"));
    import();
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(t.dialogs.shown[1].text, QStringLiteral("C:\\KORDEX: File Not Found"));
    EXPECT_TRUE(window->library() == before);
}

TEST_F(ImportCopy, AMergeFileOfAnyBytesMergesItsNonBlankCodes)
{
    // Forty whole records and 123 bytes over. The fixed seed gives the same bytes on every run.
    // The expected summary has no replacements, so a new seed must not produce two codes that
    // match each other or A1, as that would bring up a conflict question.
    QByteArray noise(831 * 40 + 123, Qt::Uninitialized);
    QRandomGenerator random(20260615);
    for (char& c : noise)
        c = static_cast<char>(random.bounded(256));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"random bytes", noise},
        {"shorter than a record", QByteArray("h51\x01\x02", 5)},
        {"empty", QByteArray()},
        {"all zero", QByteArray(831 * 3, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({QStringLiteral("A1")});
        edit(QStringLiteral("A1"));
        drives.writeFile(QStringLiteral("C:\\MERGE.DAT"), c.bytes);
        // The same bytes are read a second time outside the window to learn how many codes are not
        // blank. How the reader treats a partial record is thereby taken as given, and the test
        // checks only that the merge agrees with it.
        BendTypeLibrary read;
        {
            QBuffer buffer;
            buffer.setData(c.bytes);
            buffer.open(QIODevice::ReadOnly);
            ASSERT_TRUE(ReadBendTypeLibrary(buffer, read));
        }
        int codes = 0;
        for (int i = 1; i <= read.count(); ++i)
            codes += IsBlank(read[i].typeName()) ? 0 : 1;
        t.dialogs.type(QStringLiteral("c:\\merge.dat"));
        import();
        ASSERT_FALSE(t.dialogs.shown.empty());
        EXPECT_EQ(t.dialogs.shown.back().text, summary(QStringLiteral("C:\\MERGE.DAT"), 0, codes));
        EXPECT_EQ(window->library().count(), 1 + codes);
        for (int i = 1; i <= read.count(); ++i) {
            if (!IsBlank(read[i].typeName())) {
                // find returns 0 for a code it does not hold, which is free for that use because
                // records count from 1.
                EXPECT_NE(window->library().find(read[i].typeName()), 0) << i;
            }
        }
        // Ends this case's window, so that the next round starts a new one on a fresh library.
        window.reset();
    }
}

TEST_F(ImportCopy, AMergeFileThatCannotBeReadMergesNothing)
{
    start({QStringLiteral("A1")});
    edit(QStringLiteral("A1"));
    const BendTypeLibrary before = window->library();
    // Too large to be a library: refused before it is read.
    const QString big = QStringLiteral("C:\\BIG.DAT");
    drives.writeFile(big, QByteArray());
    {
        QFile file(drives.host(big));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // One record over the limit is the smallest size that must be refused. Resizing sets the
        // length without the test having to hold that many bytes, and the qint64 keeps the product
        // from being computed in int.
        ASSERT_TRUE(file.resize(qint64(kMaxLibraryRecords + 1) * BendTypeRecord::kSize));
    }
    // Dated today on the test's clock, so the backup that is made of files last changed before
    // today plays no part here.
    drives.setModified(big, t.clock.now());
    t.dialogs.type(big);
    import();
    ASSERT_EQ(t.dialogs.shown.size(), 2u) << boxes().join(u'\n').toStdString();
    EXPECT_EQ(t.dialogs.shown[1].title, QStringLiteral("Import Bend Type File"));
    EXPECT_TRUE(t.dialogs.shown[1].text.contains(big)) << t.dialogs.shown[1].text.toStdString();
    EXPECT_TRUE(t.dialogs.shown[1].text.contains(QStringLiteral("too large")));
    EXPECT_TRUE(t.dialogs.shown[1].text.endsWith(QStringLiteral("Nothing was imported.")));
    EXPECT_EQ(t.dialogs.shown[1].icon, DialogIcon::Critical);
    EXPECT_EQ(alertCues(), 1);
    EXPECT_TRUE(window->library() == before);
}

TEST_F(ImportCopy, ABackupThatCannotBeMadeBesideTheMergeFileDoesNotStopTheImport)
{
    start({QStringLiteral("A1")});
    edit(QStringLiteral("A1"));
    drives.addDrive('A');
    drives.writeFile(kFloppy, LibraryBytes({QStringLiteral("B2")}));
    // Last changed before today: the load backs it up first, but a folder is in the way.
    drives.setModified(kFloppy, t.clock.now().addDays(-2));
    drives.makeFolder(QStringLiteral("A:\\BENDARIO.BAK"));
    import();
    // The question and the summary are the only two boxes, so the failed backup is passed over
    // without a message.
    ASSERT_EQ(t.dialogs.shown.size(), 2u) << boxes().join(u'\n').toStdString();
    EXPECT_EQ(t.dialogs.shown[1].text, summary(kFloppy, 0, 1));
    EXPECT_EQ(window->library().count(), 2);
}

TEST_F(ImportCopy, CopyNeedsTheLibraryFile)
{
    start({});
    // The file is looked for before the drive is asked for, so the message comes first. The second
    // box is the reminder of the grid, which receives the focus while no bend type is chosen.
    copy();
    ASSERT_FALSE(t.dialogs.shown.empty());
    EXPECT_EQ(boxes()[0], QStringLiteral("Bend Type File|File Not Found"));
    // Nothing is asked; the grid then reminds the user that no bend type is chosen.
    EXPECT_EQ(t.dialogs.shown.size(), 2u) << boxes().join(u'\n').toStdString();
    EXPECT_EQ(alertCues(), 1);
}

TEST_F(ImportCopy, DriveCIsRefused)
{
    start({QStringLiteral("A1")});
    auto* button = window->findChild<QPushButton*>(QStringLiteral("cmdCopytofloppy"));
    // Case, spaces and the colon are dropped before the check, so all three answers are refused as
    // C. That happens before the prompt to insert a floppy, which is why there are two boxes, and
    // the focus stays on the button instead of going to the grid.
    for (const QString& answer : {QStringLiteral("c"), QStringLiteral("C:"), QStringLiteral(" c ")}) {
        SCOPED_TRACE(answer.toStdString());
        t.dialogs.shown.clear();
        t.dialogs.type(answer);
        copy();
        ASSERT_EQ(t.dialogs.shown.size(), 2u) << boxes().join(u'\n').toStdString();
        EXPECT_EQ(t.dialogs.shown[0].text, QStringLiteral("Enter Floppy Drive Letter"));
        EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Copy Bend Type File TO Floppy"));
        EXPECT_EQ(t.dialogs.shown[0].defaultText, QStringLiteral("A:"));
        EXPECT_EQ(t.dialogs.shown[1].text, QStringLiteral("C is an Invalid Drive. Must cancel."));
        EXPECT_EQ(t.dialogs.shown[1].title, QString());
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
    EXPECT_FALSE(drives.exists(QStringLiteral("C:\\BENDARIO.DAT")));
}

TEST_F(ImportCopy, CopyGoesToTheRootOfTheDriveAsLastSaved)
{
    start({QStringLiteral("A1"), QStringLiteral("H51")});
    edit(QStringLiteral("A1"));
    // Taken before the change in memory, so the copy is compared with the last saved state, in
    // which record 2 is still H51.
    const QByteArray saved = libraryFile();
    // Not saved yet, so not copied.
    window->library()[2].setTypeName(QStringLiteral("X1"));
    drives.addDrive('B');
    drives.writeFile(QStringLiteral("B:\\BENDARIO.DAT"), "an older copy, longer than the new one ...");
    t.dialogs.shown.clear();
    t.dialogs.type(QStringLiteral("b"));
    copy();
    EXPECT_EQ(boxes(),
        (QStringList{QStringLiteral("Copy Bend Type File TO Floppy|Enter Floppy Drive Letter"),
            QStringLiteral("Copy To Floppy|Insert floppy into Drive B"),
            QStringLiteral("Copy Bend Type File to Floppy|Bend Type File Copied")}));
    EXPECT_EQ(drives.readFile(QStringLiteral("B:\\BENDARIO.DAT")), saved);
    // Hidden entries are listed too, so a temporary file left by the copy would be found.
    EXPECT_EQ(
        QDir(drives.host(QStringLiteral("B:\\"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("BENDARIO.DAT")});
    EXPECT_EQ(QApplication::focusWidget(), grid());

    // The default answer is drive A.
    drives.addDrive('A');
    copy();
    EXPECT_EQ(drives.readFile(QStringLiteral("A:\\BENDARIO.DAT")), saved);
}

TEST_F(ImportCopy, AFailedCopyIsToldAndLeavesNothingBehind)
{
    start({QStringLiteral("A1")});
    edit(QStringLiteral("A1"));
    // Makes an empty folder the current one. A target such as AB without a proper drive could
    // otherwise be taken as a relative name and create something there unnoticed, which the check
    // of C:\WORK at the end looks for.
    drives.enterFolder(QStringLiteral("C:\\WORK"));
    drives.addDrive('A');
    drives.makeFolder(QStringLiteral("A:\\BENDARIO.DAT")); // a name the drive cannot take
    auto* button = window->findChild<QPushButton*>(QStringLiteral("cmdCopytofloppy"));
    const QString failure
        = QStringLiteral("Error during File Copy") + kCrLf + kCrLf + QStringLiteral("File NOT Copied!");
    struct Case {
        QString answer;
        QString drive;
    };
    // The answers fail for different reasons: no such drive, a folder that already has the
    // target's name, and two letters that do not name a drive. In each case the prompt to insert a
    // floppy still comes first, so there are three boxes.
    const Case cases[] = {
        {QStringLiteral("E"), QStringLiteral("E")}, // no such drive
        {QStringLiteral("a:"), QStringLiteral("A")}, // the target cannot be replaced
        {QStringLiteral("AB"), QStringLiteral("AB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        t.dialogs.shown.clear();
        t.dialogs.type(c.answer);
        copy();
        ASSERT_EQ(t.dialogs.shown.size(), 3u) << boxes().join(u'\n').toStdString();
        EXPECT_EQ(boxes()[1], QStringLiteral("Copy To Floppy|Insert floppy into Drive ") + c.drive);
        EXPECT_EQ(t.dialogs.shown[2].title, QStringLiteral("Copy Bend Type File to Floppy"));
        // The line break after the fixed words means that the message goes on beyond them.
        EXPECT_TRUE(t.dialogs.shown[2].text.startsWith(failure + kCrLf)) << t.dialogs.shown[2].text.toStdString();
        EXPECT_EQ(t.dialogs.shown[2].icon, DialogIcon::Critical);
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
    // Cancel is no failure: only the question was shown.
    t.dialogs.shown.clear();
    t.dialogs.cancelInput();
    copy();
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Copy Bend Type File TO Floppy|Enter Floppy Drive Letter")});
    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_TRUE(
        QDir(drives.host(QStringLiteral("C:\\WORK"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The one entry is the folder made above: it was neither replaced nor joined by a partial
    // copy.
    EXPECT_EQ(
        QDir(drives.host(QStringLiteral("A:\\"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("BENDARIO.DAT")});
    // A failed copy to drive E must not create the host folder that would stand for that drive.
    EXPECT_FALSE(QFileInfo::exists(drives.root() + QStringLiteral("/e")));
}

} // namespace
