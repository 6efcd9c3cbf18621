#include "setup/setupstore.h"

#include "fakes.h"
#include "setuptestutil.h"
#include "tempdrives.h"
#include "util/text.h"

#include <QBuffer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kSheet = u"C:\\KORDEX\\SYSTEM\\PARMS.TXT"_s;
// Holds lines waiting to be merged into the sheet. After a merge its bytes are found under the
// .quf name and this file is gone, so the next start does not merge them again.
const QString kQueue = u"C:\\KORDEX\\SYSTEM\\PARMS.que"_s;
const QString kKept = u"C:\\KORDEX\\SYSTEM\\PARMS.quf"_s;
const QString kBackup = u"C:\\KORDEX\\SYSTEM\\PARMS.BAK"_s;

// Splits at LF and leaves the CR on each line, so that a test can check it. The piece after a
// final LF is empty and is dropped, so a file of 800 lines gives 800 entries and not 801.
QList<QByteArray> FileLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class SetupStoreTest : public ::testing::Test {
protected:
    TempDrives drives{u"CDE"_s};
    TestProgram t;
    NoSearchWindow noWindow;

    Program& program() { return t.program; }
    SetupReadOutcome read() { return ReadProgramSetup(program(), noWindow); }
};

TEST_F(SetupStoreTest, ShortSheetLoadsPaddedAndIsWrittenBackWhole)
{
    QByteArray text = SheetText(3, {{1, u"C:"_s}, {2, u"D:"_s}});
    text += QByteArray(120, 'L') + "\r\n"; // line 4: cut to 100
    drives.writeFile(kSheet, text);

    const SetupReadOutcome outcome = read();
    EXPECT_TRUE(outcome.loaded);
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.problems.isEmpty());
    EXPECT_TRUE(t.dialogs.shown.empty());

    EXPECT_EQ(program().setupLines.line(4), QString(100, u'L'));
    EXPECT_EQ(program().setupLines.line(5), QString(100, u' '));
    EXPECT_EQ(program().settings.DataDrive, u"D:"_s);

    const QList<QByteArray> lines = FileLines(drives.readFile(kSheet));
    ASSERT_EQ(lines.size(), 800);
    for (const QByteArray& l : lines) {
        // That is 100 columns and the CR. With the LF that the split removed, a line takes 102
        // bytes in the file.
        ASSERT_EQ(l.size(), 101);
        ASSERT_TRUE(l.endsWith('\r'));
    }
    EXPECT_EQ(lines[0], SheetLine(u"Line 1"_s, u"C:"_s).leftJustified(100).toLatin1() + '\r');
    EXPECT_EQ(lines[3], QByteArray(100, 'L') + '\r');
    EXPECT_EQ(lines[799], QByteArray(100, ' ') + '\r');
}

// A start-up that would write the sheet as it stands leaves the file alone: no new file, no new date, and
// a write-protected sheet that needs no change is no error. A change is still written.
TEST_F(SetupStoreTest, SheetAlreadyAsItWouldBeWrittenIsLeftAlone)
{
    drives.writeFile(kSheet, SheetText(3, {{1, u"C:"_s}, {2, u"D:"_s}}));
    // The first read pads the three lines to 800 and writes them. Only from then on does the file
    // match what a start-up would write.
    ASSERT_TRUE(read().written);
    const QByteArray written = drives.readFile(kSheet);
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-3);
    drives.setModified(kSheet, earlier);
    // A write puts a new file in the place of the old one and so changes the inode, as the last
    // check of this test confirms. Comparing it reveals a replacement even where the bytes are the
    // same. A failed stat gives 0.
    const auto inode = [&] {
        struct stat st { };
        return ::stat(QFile::encodeName(drives.host(kSheet)).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const auto before = inode();
    QFile::setPermissions(drives.host(kSheet), QFileDevice::ReadOwner);

    const SetupReadOutcome again = read();
    EXPECT_TRUE(again.problems.isEmpty());
    EXPECT_TRUE(t.dialogs.shown.empty());
    EXPECT_EQ(drives.readFile(kSheet), written);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(drives.modified(kSheet), earlier);

    QFile::setPermissions(drives.host(kSheet), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Columns count from 1 and the prompt takes 40 of them, so the value begins at column 41.
    program().setupLines.overwrite(2, 41, u"E:"_s);
    ASSERT_TRUE(WriteProgramSetup(program()));
    EXPECT_NE(drives.readFile(kSheet), written);
    EXPECT_NE(inode(), before);
}

TEST_F(SetupStoreTest, DefaultsForFontNameAndSizeReachTheFile)
{
    drives.writeFile(kSheet, SheetText(40, {{1, u"C:"_s}, {34, u"0"_s}}));
    read();
    EXPECT_EQ(program().settings.PrinterFontName, u"Courier"_s);
    EXPECT_EQ(program().settings.PrinterFontSize, 9.75);
    const QList<QByteArray> lines = FileLines(drives.readFile(kSheet));
    ASSERT_EQ(lines.size(), 800);
    EXPECT_EQ(lines[32], SheetLine(u"Line 33"_s, u"Courier"_s).leftJustified(100).toLatin1() + '\r');
    EXPECT_EQ(lines[33], SheetLine(u"Line 34"_s, u" 9.75"_s).leftJustified(100).toLatin1() + '\r');
}

TEST_F(SetupStoreTest, EveryByteOfTheCodePageSurvivesTheRoundTrip)
{
    QByteArray line1 = SheetLine(u"Line 1"_s, u"C:"_s).leftJustified(100).toLatin1();
    QByteArray line2;
    // The loop stops at 100 bytes, the width of a line, so the last byte is 0x80 + 99 = 0xE3.
    // Among them are bytes such as 0x81, to which Windows-1252 assigns no character, and they must
    // come back unchanged too.
    for (int b = 0x80; b <= 0xFF && line2.size() < 100; ++b)
        line2 += char(b);
    line2 = line2.leftJustified(100, ' ');
    // Put together from parts, because a QByteArray made from a plain literal ends at the first
    // NUL.
    QByteArray line3 = QByteArray("with a NUL") + '\0' + QByteArray("and a tab\t");
    line3 = line3.leftJustified(100, ' ');
    drives.writeFile(kSheet, line1 + "\r\n" + line2 + "\r\n" + line3 + "\r\n");
    read();
    const QList<QByteArray> lines = FileLines(drives.readFile(kSheet));
    ASSERT_EQ(lines.size(), 800);
    EXPECT_EQ(lines[1], line2 + '\r');
    EXPECT_EQ(lines[2], line3 + '\r');
    EXPECT_EQ(program().setupLines.line(2)[0], QChar(0x20AC)); // the euro sign of byte 0x80
}

TEST_F(SetupStoreTest, NothingIsWrittenForTheDatabaseOrABlankLineOne)
{
    struct Case {
        const char* name;
        QByteArray sheet;
    };
    const std::vector<Case> cases = {
        {"database", SheetText(470, {{1, u"C:"_s}, {468, u"edbusing"_s}})},
        {"blank line 1", SheetText(5, {{2, u"D:"_s}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drives.writeFile(kSheet, c.sheet);
        const SetupReadOutcome outcome = read();
        EXPECT_TRUE(outcome.loaded);
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(drives.readFile(kSheet), c.sheet);
        EXPECT_FALSE(drives.exists(kBackup));
    }
}

TEST_F(SetupStoreTest, MissingSheetIsReportedOnceAndNothingIsTouched)
{
    drives.makeFolder(u"C:\\KORDEX\\SYSTEM"_s);
    const QByteArray queue = SheetText(2, {{1, u"C:"_s}});
    drives.writeFile(kQueue, queue);
    // Set to the opposite of the default, so that finding true afterwards proves the settings were
    // derived anew from a blank sheet.
    program().settings.PrintoutRuling = false;

    const SetupReadOutcome outcome = read();
    EXPECT_FALSE(outcome.loaded);
    EXPECT_FALSE(outcome.queueMerged);
    EXPECT_FALSE(outcome.written);
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_TRUE(t.dialogs.shown[0].text.startsWith(u"The setup sheet C:\\KORDEX\\SYSTEM\\PARMS.TXT was not found."_s))
        << t.dialogs.shown[0].text.toStdString();

    // A blank sheet: every setting at its default.
    EXPECT_EQ(program().settings.DataDrive, u"C:"_s);
    EXPECT_EQ(program().settings.SystemFolder, u"C:\\KORDEX\\SYSTEM\\"_s);
    EXPECT_TRUE(program().settings.PrintoutRuling);
    EXPECT_EQ(program().settings.PrinterFontName, u"Courier"_s);

    EXPECT_FALSE(drives.exists(kSheet));
    EXPECT_FALSE(drives.exists(kBackup));
    EXPECT_FALSE(drives.exists(kKept));
    EXPECT_EQ(drives.readFile(kQueue), queue); // kept for a start that finds the sheet
}

TEST_F(SetupStoreTest, UnreadableSheetIsReportedWithItsReason)
{
    drives.makeFolder(kSheet); // a folder where the file should be
    const SetupReadOutcome outcome = read();
    EXPECT_FALSE(outcome.loaded);
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_TRUE(t.dialogs.shown[0].text.startsWith(u"Could not read C:\\KORDEX\\SYSTEM\\PARMS.TXT: it is a folder."_s))
        << t.dialogs.shown[0].text.toStdString();
    EXPECT_FALSE(drives.exists(kBackup));
}

TEST_F(SetupStoreTest, PointerFileNamesTheSetupDrive)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> pointer; // content of PARMSDRV.TXT, none for no file
        QString expected;
    };
    // An empty pointer file differs from none at all. Without the file the drive is C:, while an
    // empty one gives an empty string, which means the current drive. Otherwise the first line
    // counts, trimmed, and later lines are ignored.
    const std::vector<Case> cases = {
        {"no pointer file", std::nullopt, u"C:"_s},
        {"a drive", QByteArray("  D:  \r\nignored\r\n"), u"D:"_s},
        {"an empty file", QByteArray(), QString()},
        {"no line end", QByteArray("E:"), u"E:"_s},
    };
    const QString pointer = u"C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of one case would otherwise still be there for the next.
        QFile::remove(drives.host(pointer));
        if (c.pointer)
            drives.writeFile(pointer, *c.pointer);
        const std::optional<QString> drive = SetupFileDrive(50);
        // The drive comes as an optional, so it must be known to hold a value before it is read
        // below.
        ASSERT_TRUE(drive.has_value());
        EXPECT_EQ(*drive, c.expected);
    }
}

TEST_F(SetupStoreTest, SheetOnThePointedDriveIsReadAndWrittenThere)
{
    drives.writeFile(u"C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT"_s, "D:\r\n");
    drives.writeFile(u"D:\\KORDEX\\SYSTEM\\PARMS.TXT"_s, SheetText(2, {{1, u"D:"_s}, {2, u"E:"_s}}));
    const SetupReadOutcome outcome = read();
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(program().settings.DataDrive, u"E:"_s);
    // 800 lines of 102 bytes make 81,600. Write and backup follow the pointer to D:, and no sheet
    // may appear on C:.
    EXPECT_EQ(drives.readFile(u"D:\\KORDEX\\SYSTEM\\PARMS.TXT"_s).size(), 800 * 102);
    EXPECT_TRUE(drives.exists(u"D:\\KORDEX\\SYSTEM\\PARMS.BAK"_s));
    EXPECT_FALSE(drives.exists(kSheet));
}

TEST_F(SetupStoreTest, EmptyPointerFileMeansTheCurrentDrive)
{
    drives.writeFile(u"C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT"_s, "");
    drives.writeFile(u"E:\\KORDEX\\SYSTEM\\PARMS.TXT"_s, SheetText(2, {{1, u"C:"_s}, {2, u"E:"_s}}));
    drives.enterFolder(u"E:\\WORK"_s);
    const SetupReadOutcome outcome = read();
    EXPECT_TRUE(outcome.loaded);
    EXPECT_EQ(program().settings.DataDrive, u"E:"_s);
}

TEST_F(SetupStoreTest, QueueIsMergedKeptAndDeleted)
{
    drives.writeFile(kSheet, SheetText(3, {{1, u"C:"_s}, {2, u"D:"_s}}));
    QByteArray queue;
    queue += SheetLine(u"New prompt 1"_s, u"E:"_s).toLatin1() + "\r\n";
    queue += SheetLine(u"New prompt 2"_s, u"E:"_s).toLatin1() + "\r\n";
    queue += SheetLine(u"New prompt 3"_s, u"queued 3"_s).toLatin1() + "\r\n";
    queue += SheetLine(u"New prompt 4"_s, u"queued 4"_s).toLatin1() + "\r\n";
    drives.writeFile(kQueue, queue);

    const SetupReadOutcome outcome = read();
    EXPECT_TRUE(outcome.queueMerged);
    EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.join(u'\n').toStdString();
    EXPECT_FALSE(drives.exists(kQueue));
    EXPECT_EQ(drives.readFile(kKept), queue);

    // The user's values stay; the prompts are the queue's; the line past the sheet's end is taken whole.
    const QList<QByteArray> lines = FileLines(drives.readFile(kSheet));
    ASSERT_EQ(lines.size(), 800);
    EXPECT_EQ(lines[1], SheetLine(u"New prompt 2"_s, u"D:"_s).leftJustified(100).toLatin1() + '\r');
    EXPECT_EQ(lines[2], SheetLine(u"New prompt 3"_s, QString()).leftJustified(100).toLatin1() + '\r');
    EXPECT_EQ(lines[3], SheetLine(u"New prompt 4"_s, u"queued 4"_s).leftJustified(100).toLatin1() + '\r');
    EXPECT_EQ(program().settings.DataDrive, u"D:"_s);
}

TEST_F(SetupStoreTest, QueueOnAnEmptySheetGivesTheLineOneThatIsWritten)
{
    drives.writeFile(kSheet, "");
    drives.writeFile(kQueue, SheetText(2, {{1, u"C:"_s}, {2, u"D:"_s}}));
    const SetupReadOutcome outcome = read();
    EXPECT_TRUE(outcome.queueMerged);
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(program().settings.DataDrive, u"D:"_s);
    EXPECT_EQ(drives.readFile(kSheet).size(), 800 * 102);
}

struct MergeCase {
    const char* name;
    std::vector<QString> sheet; // lines 1.. of the loaded sheet
    std::vector<QString> queue;
    std::vector<QString> expected; // lines 1.. after the merge (padded to 100)
};

TEST(MergeSetupQueue, PromptsOnlyUpToTheLastUsedLine)
{
    // A null string serves both as a blank line and as a blank value. Padded to 100 columns it
    // compares as blanks.
    const QString b;
    const std::vector<MergeCase> cases = {
        {"empty sheet takes every line whole", {}, {SheetLine(u"P1"_s, u"q1"_s), SheetLine(u"P2"_s, u"q2"_s)},
            {SheetLine(u"P1"_s, u"q1"_s), SheetLine(u"P2"_s, u"q2"_s), b}},
        {"used lines keep their values, blank ones too", {SheetLine(u"A"_s, u"a"_s), b, SheetLine(u"C"_s, u"c"_s)},
            {SheetLine(u"P1"_s, u"q1"_s), SheetLine(u"P2"_s, u"q2"_s),
                u"P3 is a prompt longer than forty columns, cut"_s, SheetLine(u"P4"_s, u"q4"_s)},
            {SheetLine(u"P1"_s, u"a"_s), SheetLine(u"P2"_s, b),
                SheetLine(u"P3 is a prompt longer than forty columns"_s, u"c"_s), SheetLine(u"P4"_s, u"q4"_s)}},
        {"a short queue leaves the lines after it",
            {SheetLine(u"A"_s, u"a"_s), SheetLine(u"B"_s, u"b"_s), SheetLine(u"C"_s, u"c"_s)},
            {SheetLine(u"P1"_s, u"q1"_s)},
            {SheetLine(u"P1"_s, u"a"_s), SheetLine(u"B"_s, u"b"_s), SheetLine(u"C"_s, u"c"_s)}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray sheetBytes;
        for (const QString& l : c.sheet)
            sheetBytes += l.toLatin1() + "\r\n";
        QByteArray queueBytes;
        for (const QString& l : c.queue)
            queueBytes += l.toLatin1() + "\r\n";
        // QBuffer works on the array it is pointed to and does not own it, so both arrays must
        // outlive their buffers.
        QBuffer sheet(&sheetBytes);
        QBuffer queue(&queueBytes);
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        ASSERT_TRUE(queue.open(QIODevice::ReadOnly));
        SetupLines lines;
        // No load gives -1 as a result, so a load that left it unset would show. The merge depends
        // on this number and must come after the load.
        int lastUsed = -1;
        ASSERT_TRUE(LoadSetupLines(sheet, lines, lastUsed));
        ASSERT_TRUE(MergeSetupQueue(queue, lines, lastUsed));
        for (size_t k = 1; k <= c.expected.size(); ++k)
            EXPECT_EQ(lines.line(int(k)), c.expected[k - 1].leftJustified(100, u' ')) << "line " << k;
    }
}

TEST(LoadSetupLines, LastUsedLineAndLineEnds)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int lastUsed;
        QString line2;
    };
    const std::vector<Case> cases = {
        {"empty", "", 0, {}},
        {"blanks and NULs only", QByteArray("   \r\n\0\0  \r\n", 11), 0, QString(2, QChar(0))},
        {"bare LF and CR", "one\ntwo\rthree", 3, u"two"_s},
        {"last line without an end", "one\r\ntwo", 2, u"two"_s},
        {"blank after column 100 only", QByteArray(100, ' ') + "x\r\n", 1, {}},
        {"CR LF split over lines", "a\r\n\r\nb\r\n", 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        SetupLines lines;
        int lastUsed = -1;
        ASSERT_TRUE(LoadSetupLines(buffer, lines, lastUsed));
        EXPECT_EQ(lastUsed, c.lastUsed);
        EXPECT_EQ(lines.line(2), c.line2.leftJustified(100, u' '));
    }
}

// A device that never ends, like a pipe that keeps talking.
class EndlessDevice : public QIODevice {
public:
    EndlessDevice(char fill)
        : m_fill(fill)
    {
        open(QIODevice::ReadOnly);
    }
    // A sequential device has no size to ask for, so a reader cannot learn beforehand how much
    // will come.
    bool isSequential() const override { return true; }

protected:
    // Fills the whole request on every call and so never reports an end. Only a limit in the
    // reader can stop the read.
    qint64 readData(char* data, qint64 max) override
    {
        std::fill(data, data + max, m_fill);
        return max;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    char m_fill;
};

class FailingDevice : public QIODevice {
public:
    FailingDevice() { open(QIODevice::ReadOnly); }

protected:
    // In QIODevice a result of -1 means a read error, and the text set just before is what the
    // loader has to hand on to its caller.
    qint64 readData(char*, qint64) override
    {
        setErrorString(u"device failed"_s);
        return -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

TEST(LoadSetupLines, EndlessOrFailingInputEndsWithoutHarm)
{
    SetupLines lines;
    int lastUsed = 0;
    EndlessDevice noLineEnds('x');
    // Starts as true, so the loader has to clear it for the check below to pass.
    bool complete = true;
    ASSERT_TRUE(LoadSetupLines(noLineEnds, lines, lastUsed, nullptr, &complete));
    EXPECT_EQ(lastUsed, 1);
    EXPECT_EQ(lines.line(1), QString(100, u'x'));
    EXPECT_FALSE(complete) << "a sheet read only in part must say so";

    EndlessDevice lineEndsOnly('\n');
    // lastUsed still holds 1 from the load above. It must go back to 0, since bare line ends give
    // nothing but blank lines.
    ASSERT_TRUE(LoadSetupLines(lineEndsOnly, lines, lastUsed));
    EXPECT_EQ(lastUsed, 0);

    FailingDevice failing;
    QString error;
    EXPECT_FALSE(LoadSetupLines(failing, lines, lastUsed, &error));
    EXPECT_EQ(error, u"device failed"_s);
}

TEST_F(SetupStoreTest, OverlongLineIsCutAndEveryLineAfterItKept)
{
    // Line 3 carries a 17 MB value; the lines after it must still be read and written back.
    QByteArray sheet = SheetText(800, {{1, u"C:"_s}, {2, u"D:"_s}, {4, u"four"_s}, {800, u"last"_s}});
    const qsizetype line3 = sheet.indexOf("Line 3");
    sheet.insert(sheet.indexOf("\r\n", line3), QByteArray(17 * 1024 * 1024, 'v'));
    drives.writeFile(kSheet, sheet);

    const SetupReadOutcome outcome = read();
    EXPECT_TRUE(outcome.loaded);
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.join(u'\n').toStdString();
    EXPECT_EQ(program().setupLines.line(3), SheetLine(u"Line 3"_s, QString(60, u'v')));
    EXPECT_EQ(program().settings.DataDrive, u"D:"_s);

    const QList<QByteArray> written = FileLines(drives.readFile(kSheet));
    ASSERT_EQ(written.size(), 800);
    EXPECT_EQ(written[2], SheetLine(u"Line 3"_s, QString(60, u'v')).toLatin1() + '\r');
    EXPECT_TRUE(written[3].startsWith(SheetLine(u"Line 4"_s, u"four"_s).toLatin1()));
    EXPECT_TRUE(written[799].startsWith(SheetLine(u"Line 800"_s, u"last"_s).toLatin1()));
}

TEST(ReadTextLines, StoppedByItsLimitItSaysSoAndKeepsLinesShort)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int maxLines;
        qint64 limit;
        int lines;
        bool complete;
    };
    // Six bytes hold exactly ab, CR LF and cd. If the device ends there the read is complete, and
    // if more follows it is partial. In the last case the limit also falls before the end of the
    // device, but the two lines asked for fit into its four bytes, so the read counts as complete.
    const Case cases[] = {
        {"ends within the limit", "ab\r\ncd", 800, 100, 2, true},
        {"ends right at the limit", "ab\r\ncd", 800, 6, 2, true},
        {"goes on past the limit", "ab\r\ncd\r\nef", 800, 6, 2, false},
        {"enough lines at the limit", "a\nb\nc\nd\n", 2, 4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer device;
        device.setData(c.bytes);
        device.open(QIODevice::ReadOnly);
        QStringList lines;
        // Starts as the opposite of what is expected, so a call that leaves it alone fails.
        bool complete = !c.complete;
        ASSERT_TRUE(ReadTextLines(device, c.maxLines, lines, nullptr, c.limit, 1, &complete));
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(complete, c.complete);
    }
}

// An overlong line counts as used exactly when the whole line is not blank, though only its start is kept.
TEST(LoadSetupLines, OverlongLineIsUsedExactlyWhenItIsNotBlank)
{
    // Blanks and NULs in different orders, with explicit lengths where a NUL stands inside the
    // literal. What lies past column 100 is not kept, so the loader has to judge it while it
    // reads.
    const QByteArray runs[]
        = {"", " ", QByteArray(1, '\0'), "x", QByteArray(" \0", 2), QByteArray("\0 ", 2), QByteArray(" \0 \0 ", 5),
            QByteArray("\0 \0", 3), QByteArray("\0 \0 \0 \0 \0 \0 \0 \0 \0", 17), QByteArray("  \0\0  \0\0  x", 11)};
    // The heads fill the 100 kept columns without any visible text, so whether the line is used
    // rests on what follows. Three heads, ten tails and three ends make 90 lines. The ends of
    // 50,000 bytes carry the line far past the part that is kept.
    for (const QByteArray& head : {QByteArray(100, ' '), QByteArray(100, '\0'), QByteArray(99, ' ') + '\0'}) {
        for (const QByteArray& tail : runs) {
            for (const QByteArray& end : {QByteArray(), QByteArray(50000, ' '), QByteArray(50000, '\0')}) {
                const QByteArray line = head + tail + end;
                SCOPED_TRACE(line.toPercentEncoding().left(300).toStdString());
                QByteArray bytes = line + "\r\n";
                QBuffer buffer(&bytes);
                ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
                SetupLines lines;
                int lastUsed = -1;
                ASSERT_TRUE(LoadSetupLines(buffer, lines, lastUsed));
                // The expected result is taken from IsBlank on the whole line, so the loader and
                // IsBlank cannot drift apart unnoticed. fromLatin1 uses the length of the array
                // and therefore keeps the NULs inside it.
                EXPECT_EQ(lastUsed, IsBlank(QString::fromLatin1(line)) ? 0 : 1);
            }
        }
    }
}

TEST_F(SetupStoreTest, SheetLargerThanTheLimitIsUsedButNotWrittenBack)
{
    // A sparse file: no disk space, yet more than the reader takes.
    drives.writeFile(kSheet, SheetText(3, {{1, u"C:"_s}, {2, u"E:"_s}}));
    {
        // The inner block closes the file before its date is taken. Growing the file adds zero
        // bytes after the three lines, so the part that holds the settings is read well before the
        // limit.
        QFile file(drives.host(kSheet));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(kSetupFileReadLimit + 1000));
    }
    const QDateTime before = drives.modified(kSheet);
    const SetupReadOutcome outcome = read();
    EXPECT_TRUE(outcome.loaded);
    // Writing back would replace the file with the part that was read and lose the rest. The
    // settings are used, the problem is reported, and neither sheet nor backup is written.
    EXPECT_FALSE(outcome.written);
    ASSERT_EQ(outcome.problems.size(), 1);
    EXPECT_TRUE(outcome.problems.first().contains(u"not read to its end"_s)) << outcome.problems.first().toStdString();
    EXPECT_TRUE(outcome.problems.first().contains(kSheet));
    EXPECT_EQ(program().settings.DataDrive, u"E:"_s);
    EXPECT_EQ(QFileInfo(drives.host(kSheet)).size(), kSetupFileReadLimit + 1000);
    EXPECT_EQ(drives.modified(kSheet), before);
    EXPECT_FALSE(drives.exists(kBackup));
}

struct BackupCase {
    const char* name;
    QDateTime backupWritten; // invalid for no backup
    // Also true where there was no backup and one is made.
    bool replaced;
};

TEST_F(SetupStoreTest, BackupIsRefreshedAfterThirtyCalendarDays)
{
    // Ten past midnight sets two ways of counting apart. The backup of the 31-day case is 30 days
    // and 20 minutes old, that of the 30-day case 30 days and 5 minutes. Both exceed 30 times 24
    // hours, so only the number of midnights passed tells them apart: 31 replaces the backup and
    // 30 does not.
    t.clock.set(QDateTime(QDate(2026, 6, 15), QTime(0, 10)));
    const std::vector<BackupCase> cases = {
        {"no backup", QDateTime(), true},
        // Fewer than 31 times 24 hours, but 31 day boundaries.
        {"31 days", QDateTime(QDate(2026, 5, 15), QTime(23, 50)), true},
        // More than 30 times 24 hours, but 30 day boundaries.
        {"30 days", QDateTime(QDate(2026, 5, 16), QTime(0, 5)), false},
        {"today", QDateTime(QDate(2026, 6, 15), QTime(0, 1)), false},
    };
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(c.name);
        drives.writeFile(kSheet, SheetText(2, {{1, u"C:"_s}}));
        QFile::remove(drives.host(kBackup));
        if (c.backupWritten.isValid()) {
            drives.writeFile(kBackup, "old backup");
            drives.setModified(kBackup, c.backupWritten);
        }
        ReadProgramSetup(program(), noWindow);
        const QByteArray backup = drives.readFile(kBackup);
        // A refreshed backup equals the sheet as it stands after the write, padded to 800 lines,
        // and not the two lines put there at the start of the case.
        if (c.replaced)
            EXPECT_EQ(backup, drives.readFile(kSheet));
        else
            EXPECT_EQ(backup, QByteArray("old backup"));
    }
}

TEST_F(SetupStoreTest, FailedWriteLeavesTheSheetWhole)
{
    drives.writeFile(kSheet, SheetText(2, {{1, u"C:"_s}}));
    // With no pointer file yet, this read writes the full sheet on C: and so provides the bytes to
    // compare with.
    ReadProgramSetup(program(), noWindow);
    const QByteArray before = drives.readFile(kSheet);

    // The pointer now names a drive that does not exist.
    drives.writeFile(u"C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT"_s, "Q:\r\n");
    program().setupLines.overwrite(2, 41, u"E:"_s);
    QString error;
    // The write looks up the pointer file itself instead of reusing the drive of the earlier read,
    // so it heads for Q: and fails, naming the path it tried. It does not fall back to C:, where
    // the sheet keeps its old bytes although the copy in memory has changed.
    EXPECT_FALSE(WriteProgramSetup(program(), &error));
    EXPECT_TRUE(error.contains(u"Q:\\KORDEX\\SYSTEM\\PARMS.TXT"_s)) << error.toStdString();
    EXPECT_EQ(drives.readFile(kSheet), before);
}

} // namespace
