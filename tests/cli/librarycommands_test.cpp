/*
 * Runs the command line tool as a separate process on library files built byte by byte, and checks
 * its exit code, standard output and standard error. Libraries are made in memory, written to the
 * test's folder and passed by path, or fed through standard input. Exit codes carry much of the
 * contract: 0 done, 1 problems found, 2 wrong usage, 3 a file that cannot be read, 4 no such bend
 * type. Helpers turn dump's JSON back into record bytes, so that its output can be compared with
 * the library it came from. The later tests cover damaged, oversized and very large files, and one
 * that shrinks while the tool reads it.
 */
#include "clirunner.h"
#include "library/bendtypelibrary.h"
#include "util/codepage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Adds a short form of running the tool and a way to write a library straight to a file. The using
// declaration is needed because the write overload here would otherwise hide the base class's
// version, which takes plain bytes.
class Cli : public CliTest {
protected:
    CliRun run(const QStringList& args) { return runCli(args); }

    using CliTest::write;
    // The tail goes right after the last record, which is how tests make a file whose size is not
    // a multiple of the record size.
    QString write(const QString& name, const BendTypeLibrary& library, const QByteArray& tail = {})
    {
        return write(name, QByteArray(library.data(), library.byteSize()) + tail);
    }
};

BendTypeLibrary sample()
{
    // Expected results all over these tests depend on these three records. The lower case h and
    // bcd show where the tool changes case: show prints H and BCD, while dump keeps bcd. Deduct 10
    // and directions 1 and 9 sit at the ends of their arrays, so an index off by one shows up.
    BendTypeLibrary library(3);
    library[1].setTypeName(QStringLiteral("H51"));
    library[1].setHeavyLight(QStringLiteral("h"));
    library[1].setDimLetters(QStringLiteral("bcd"));
    library[1].setBendDeduct(10, QStringLiteral(".5*J"));
    library[1].setBendDirection(1, 1);
    library[1].setBendDirection(9, 4);
    library[2].setTypeName(QStringLiteral("7"));
    library[2].setHook(2, QStringLiteral("G90"));
    library[3].setTypeName(QStringLiteral("A1"));
    return library;
}

TEST_F(Cli, ListGivesRecordNumberAndTrimmedCode)
{
    BendTypeLibrary library = sample();
    // An empty record still gets its line, with the number, the tab and nothing after it. The
    // eight trailing bytes neither add a line nor cause a message.
    library.append(BendTypeRecord());
    const CliRun r = run({QStringLiteral("list"), write(QStringLiteral("lib.dat"), library, "trailing")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("1\tH51\n2\t7\n3\tA1\n4\t\n"));
    EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join(u'\n').toStdString();
}

TEST_F(Cli, ShowGivesTheSheetAsTheEditorShowsIt)
{
    // The code is given in lower case and must still find H51.
    const CliRun r = run({QStringLiteral("show"), write(QStringLiteral("lib.dat"), sample()), QStringLiteral("h51")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    const QStringList lines = r.out.split(u'\n');
    ASSERT_EQ(lines.size(), 67); // 66 lines and the end of the last
    // Labels are padded to 40 columns and the value starts right after them. A line without a
    // value is the bare label with no padding, as Hook #2 below shows.
    EXPECT_EQ(lines[0], QStringLiteral("Heavy or Light Bent (H/L)").leftJustified(40) + u'H');
    EXPECT_EQ(
        lines[1], QStringLiteral("Dimension Letters for this Type ex BCD").leftJustified(40) + QStringLiteral("BCD"));
    EXPECT_EQ(lines[5], QStringLiteral("Hook #2"));
    EXPECT_EQ(lines[6], QString());
    EXPECT_EQ(
        lines[16], QStringLiteral("Bend Deduct, Not angle based, ex .5*J").leftJustified(40) + QStringLiteral(".5*J"));
    // The nine directions are the last lines of the sheet: direction 1 at index 57 and direction 9
    // at 57 + 8 = 65.
    EXPECT_EQ(lines[57], QStringLiteral("Bnd Dir #1: 1=clock 2=counter 3=up 4=dn").leftJustified(40) + u'1');
    EXPECT_EQ(lines[65], QStringLiteral("Bend Direction #9").leftJustified(40) + u'4');
    EXPECT_EQ(lines[66], QString());
}

// One element of dump's form back to its bytes: a string is blank-filled text, null all NULs, {text, fill:
// nul} NUL-filled text, {hex} the bytes themselves.
QByteArray elementBytes(const QJsonValue& value, int width)
{
    // The order of the cases matters little, but each must give exactly the field's width. A null
    // has no text to pad, so it is made whole here.
    if (value.isNull())
        return QByteArray(width, '\0');
    // Windows-1252 has one byte per character, so padding after encoding counts bytes.
    // leftJustified does not cut longer text, so a value too long for its field comes back too
    // long and the caller's size check reports it.
    if (value.isString())
        return EncodeWindows1252(value.toString()).leftJustified(width, ' ');
    const QJsonObject object = value.toObject();
    // Hex must already hold the full width, as no fill is known for it.
    if (object.contains(u"hex"))
        return QByteArray::fromHex(object[u"hex"].toString().toLatin1());
    EXPECT_EQ(object[u"fill"].toString(), QStringLiteral("nul"));
    return EncodeWindows1252(object[u"text"].toString()).leftJustified(width, '\0');
}

// The record's 831 bytes from its dump.
QByteArray recordBytes(const QJsonObject& dumped)
{
    // A byte that no field layout covers stays NUL here. Comparing with a record of random bytes
    // therefore also shows that the layouts leave no gap in the 831 bytes.
    QByteArray bytes(831, '\0');
    for (const BendFieldLayout& layout : kBendFieldLayouts) {
        QString key = QLatin1StringView(layout.name);
        // The JSON key is the layout's name with a small first letter: TypeName becomes typeName.
        key[0] = key[0].toLower();
        const QJsonValue value = dumped[key];
        for (int n = 0; n < layout.count; ++n) {
            // A field with one element is the value itself, not an array of one.
            const QJsonValue element = layout.count > 1 ? value.toArray()[n] : value;
            QByteArray part;
            if (layout.isInteger) {
                // Integers are stored in two bytes, low byte first. The cast keeps negative values
                // intact: -2 becomes 0xFFFE and is written as FE FF.
                const auto v = static_cast<quint16>(element.toInt());
                part = QByteArray(1, static_cast<char>(v & 0xFF)) + static_cast<char>(v >> 8);
            } else {
                part = elementBytes(element, layout.width);
            }
            // The size is checked before the replace because QByteArray::replace with a part of
            // another length would change the array's size and shift every field after it.
            EXPECT_EQ(part.size(), layout.width) << layout.name;
            bytes.replace(layout.offset + n * layout.width, layout.width, part);
        }
    }
    return bytes;
}

TEST_F(Cli, DumpGivesEachFieldCompactlyAndLosesNothing)
{
    BendTypeLibrary library = sample();
    // Neither 7 nor -2 is a valid direction. dump must still give the numbers as stored, since it
    // reports the file and does not judge it.
    library[2].setBendDirection(3, 7);
    library[2].setBendDirection(4, -2);
    QByteArray spare(154, '\0');
    // Only the first and last of the 154 bytes are set, so a dump that loses either end of the
    // field is noticed.
    spare[0] = '\x01';
    spare[153] = '\xFE';
    library[2].setSpare(spare);
    library[2].setRaw(BendField::LengthFormula, 1, "A+B"); // over NULs: NUL-filled text
    // The control character in the middle makes this element unfit for plain text, so it is
    // expected as hex.
    library[2].setRaw(BendField::LegFormulas, 2, QByteArray("O=B\x01+D"));
    // The accented letter and the euro sign test the step from Windows-1252 to Unicode, the quote
    // and the backslash test JSON escaping.
    library[3].setDimLetters(QStringLiteral("\u00e9\u20ac\"\\"));
    // Record 4 is a copy of record 2 with all the changes made above, so it must be appended after
    // them. It also gives code 7 a second holder for the --code run below.
    library.append(library[2]);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(20261230);
    BendTypeRecord noise;
    for (char& b : noise.bytes())
        b = static_cast<char>(random.bounded(256));
    library.append(noise);
    const QString file = write(QStringLiteral("lib.dat"), library);

    const CliRun all = run({QStringLiteral("dump"), file});
    ASSERT_EQ(all.exitCode, 0) << all.errLines.join(u'\n').toStdString();
    QJsonParseError parseError;
    const QJsonArray records = QJsonDocument::fromJson(all.outBytes, &parseError).array();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
    ASSERT_EQ(records.size(), 5);
    const QJsonObject first = records[0].toObject();
    EXPECT_EQ(first[u"record"].toInt(), 1);
    EXPECT_EQ(first[u"typeName"], QStringLiteral("H51"));
    EXPECT_EQ(first[u"dimLetters"], QStringLiteral("bcd"));
    // A field never written is all NULs, which dump gives as null and not as an empty string.
    EXPECT_TRUE(first[u"lengthFormula"].isNull());
    EXPECT_TRUE(first[u"spare"].isNull());
    EXPECT_EQ(first[u"bendDeducts"].toArray().size(), 10);
    EXPECT_EQ(first[u"bendDeducts"][9], QStringLiteral(".5*J"));
    EXPECT_EQ(first[u"tagDimPlacements"].toArray().size(), 15);
    const QJsonObject second = records[1].toObject();
    EXPECT_EQ(second[u"lengthFormula"].toObject(),
        QJsonObject(
            {{QStringLiteral("text"), QStringLiteral("A+B")}, {QStringLiteral("fill"), QStringLiteral("nul")}}));
    EXPECT_EQ(second[u"legFormulas"][1].toObject().keys(), QStringList{QStringLiteral("hex")});
    EXPECT_EQ(second[u"spare"][u"hex"].toString(), QString::fromLatin1(spare.toHex()));
    EXPECT_EQ(second[u"bendDirections"].toArray(), QJsonArray({0, 0, 7, -2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(records[2][u"dimLetters"], QStringLiteral("\u00e9\u20ac\"\\"));
    // Old names are gone: one key style throughout.
    EXPECT_FALSE(first.contains(u"TypeName"));
    // Every byte of every record, the noise included, comes back from its dump.
    for (int i = 1; i <= library.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recordBytes(records[i - 1].toObject()), QByteArray(library[i].bytes().data(), 831));
    }
    // A record of plain text is text to read: each NUL is not spelt out.
    EXPECT_FALSE(all.out.contains(QStringLiteral("\\u0000")));
    // Five records are 4155 bytes, so the whole dump has to stay under 8310 bytes, less than two
    // bytes of JSON for each byte of the file.
    EXPECT_LT(all.outBytes.size(), 5 * 831 * 2);

    // Blanks around the code are dropped before the search. Both holders of 7 come back as
    // separate records with their own numbers, not merged into one as show does.
    const CliRun one = run({QStringLiteral("dump"), file, QStringLiteral("--code"), QStringLiteral(" 7 ")});
    ASSERT_EQ(one.exitCode, 0);
    const QJsonArray sevens = QJsonDocument::fromJson(one.outBytes).array();
    ASSERT_EQ(sevens.size(), 2);
    EXPECT_EQ(sevens[0][u"record"].toInt(), 2);
    EXPECT_EQ(sevens[1][u"record"].toInt(), 4);
    EXPECT_EQ(sevens[0][u"hooks"][1], QStringLiteral("G90"));
}

TEST_F(Cli, CheckFindsEachKindOfProblem)
{
    BendTypeLibrary twice = sample();
    twice.append(sample()[1]);
    // The copy of record 1 is renamed in lower case, so the duplicate is found only if codes are
    // compared without regard to case. The message gives the code in capitals.
    twice[4].setTypeName(QStringLiteral("h51"));
    BendTypeLibrary blank = sample();
    blank[2].setTypeName(QStringLiteral("   "));
    BendTypeLibrary direction = sample();
    direction[3].setBendDirection(2, 7);
    // One value above and one below the range of 0 to 4, in the same record, must give two
    // separate problems.
    direction[3].setBendDirection(5, -1);

    // Runs of records are named as ranges.
    BendTypeLibrary runs(6);
    // Record 4 is left without a code between holders of H51, so the list has to break there and
    // read 1-3, 5. The same bad direction in records 1 to 3 is one problem, not three, which makes
    // three problems in all.
    for (int i : {1, 2, 3, 5})
        runs[i].setTypeName(QStringLiteral("H51"));
    for (int i : {1, 2, 3})
        runs[i].setBendDirection(2, 7);
    runs[6].setTypeName(QStringLiteral("Z7"));
    BendTypeLibrary many(60);
    // The 30 odd records share code M and the even ones have codes of their own. No two holders
    // are neighbours, so no range forms: the message names the first 20, up to record 39, and
    // counts the other 10.
    for (int i = 1; i <= 60; ++i)
        many[i].setTypeName(i % 2 ? QStringLiteral("M") : QStringLiteral("N%1").arg(i));
    struct Case {
        const char* name;
        QByteArray bytes;
        int exitCode;
        QStringList lines;
    };
    const auto bytesOf = [](const BendTypeLibrary& l) { return QByteArray(l.data(), l.byteSize()); };
    // A file shorter than a record is read as the start of record 1, so its record is checked too.
    QByteArray shortWithDirection = bytesOf(sample()).mid(2 * 831, 700);
    // The slice is the first 700 bytes of record 3, A1. Byte 639 is the low byte of bend direction
    // 1 and lies inside what was kept, so the expected value is 7.
    shortWithDirection[639] = 7;
    const auto shortFile = [](int bytes) {
        return QStringLiteral("problem: the file holds %1 bytes, less than one record of 831: the editor reads them "
                              "as the start of record 1, the rest of it zero, and the next save writes that record "
                              "whole")
            .arg(bytes);
    };
    // The listed lines must appear in the output, but others may appear too. The all-zero cases
    // mark the limits: one zero record is an empty library and no problem, 830 zero bytes are an
    // empty library that is also short, and 40,000 zero records are a problem because each lacks a
    // code.
    const Case cases[] = {
        {"clean", bytesOf(sample()), 0, {QStringLiteral("records: 3"), QStringLiteral("no problems found")}},
        {"empty library", QByteArray(831, '\0'), 0, {QStringLiteral("records: 1 (an empty library)")}},
        {"empty file", QByteArray(), 0, {QStringLiteral("records: 0 (an empty library)")}},
        {"one byte", QByteArray("H"), 1,
            {QStringLiteral("records: 1"), QStringLiteral("trailing bytes: 0"), shortFile(1),
                QStringLiteral("1 problem found")}},
        {"short of zeros", QByteArray(830, '\0'), 1, {QStringLiteral("records: 1 (an empty library)"), shortFile(830)}},
        {"short with a bad direction", shortWithDirection, 1,
            {QStringLiteral("records: 1"), shortFile(700),
                QStringLiteral("problem: record 1 (A1) bend direction 1 is 7, outside 0 to 4"),
                QStringLiteral("2 problems found")}},
        {"trailing", bytesOf(sample()) + "xyz", 1,
            {QStringLiteral("trailing bytes: 3"),
                QStringLiteral(
                    "problem: 3 bytes after the last whole record are ignored and gone after the next save")}},
        {"twice", bytesOf(twice), 1, {QStringLiteral("problem: code H51 is held by records 1, 4")}},
        {"runs", bytesOf(runs), 1,
            {QStringLiteral("problem: record 4 has a blank code"),
                QStringLiteral("problem: code H51 is held by records 1-3, 5"),
                QStringLiteral("problem: records 1-3 bend direction 2 is 7, outside 0 to 4"),
                QStringLiteral("3 problems found")}},
        {"blank run", QByteArray(831 * 40000, '\0'), 1, {QStringLiteral("problem: records 1-40000 have a blank code")}},
        {"many holders", bytesOf(many), 1,
            {QStringLiteral("problem: code M is held by records 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, "
                            "29, 31, 33, 35, 37, 39 and 10 more")}},
        {"blank", bytesOf(blank), 1, {QStringLiteral("problem: record 2 has a blank code")}},
        {"direction", bytesOf(direction), 1,
            {QStringLiteral("problem: record 3 (A1) bend direction 2 is 7, outside 0 to 4"),
                QStringLiteral("problem: record 3 (A1) bend direction 5 is -1, outside 0 to 4"),
                QStringLiteral("2 problems found")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run({QStringLiteral("check"), write(QStringLiteral("check.dat"), c.bytes)});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString();
        // Splitting first makes each comparison one of whole lines. A search in the full text
        // would let "records: 1" match "records: 1 (an empty library)".
        const QStringList out = r.out.split(u'\n');
        for (const QString& line : c.lines)
            EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n in:\n" << r.out.toStdString();
    }
}

TEST_F(Cli, WhatItCannotDoIsOneLineOnStandardErrorWithItsExitCode)
{
    const QString file = write(QStringLiteral("lib.dat"), sample());
    // The folder and the pipe exist and the third path does not, so each of the three ways a path
    // can fail to be a file has its own message.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString missing = dir.filePath(QStringLiteral("missing.dat"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    // Opening a pipe would wait for a writer that never comes.
    const QString pipe = dir.filePath(QStringLiteral("pipe.dat"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The message is the start of the expected line, not all of it, so the usage text that follows
    // can change without touching the table.
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    const QString usage = QStringLiteral("; usage: bendario-cli ");
    // Exit code 2 is for a command line that is wrong in itself, 3 for a path that cannot be read
    // and 4 for a code the library lacks. A blank code is 2, not 4: it is refused as an argument
    // rather than searched for. The forms --code ZZZ and --code=ZZZ must end the same way.
    const Case cases[] = {
        {{}, 2, QStringLiteral("bendario-cli: no command given; try bendario-cli --help")},
        {{QStringLiteral("frobnicate")}, 2, QStringLiteral("bendario-cli: unknown command frobnicate; try")},
        {{QStringLiteral("--frobnicate")}, 2, QStringLiteral("bendario-cli: unknown option --frobnicate; try")},
        {{QStringLiteral("list")}, 2, QStringLiteral("bendario-cli list: missing argument") + usage},
        {{QStringLiteral("list"), file, file}, 2, QStringLiteral("bendario-cli list: too many arguments") + usage},
        {{QStringLiteral("list"), missing}, 3, QStringLiteral("bendario-cli list: %1: no such file").arg(missing)},
        {{QStringLiteral("check"), missing}, 3, QStringLiteral("bendario-cli check: %1: no such file").arg(missing)},
        {{QStringLiteral("dump"), folder}, 3,
            QStringLiteral("bendario-cli dump: %1: is a folder, not a library file").arg(folder)},
        {{QStringLiteral("check"), pipe}, 3,
            QStringLiteral("bendario-cli check: cannot read %1: it is a pipe or a device, not a file").arg(pipe)},
        {{QStringLiteral("show"), file}, 2, QStringLiteral("bendario-cli show: missing argument") + usage},
        {{QStringLiteral("show"), file, QStringLiteral("ZZZ")}, 4,
            QStringLiteral("bendario-cli show: %1 holds no bend type ZZZ").arg(file)},
        {{QStringLiteral("show"), file, QStringLiteral("  ")}, 2,
            QStringLiteral("bendario-cli show: the bend type code is blank") + usage},
        {{QStringLiteral("dump"), file, QStringLiteral("--code")}, 2,
            QStringLiteral("bendario-cli dump: missing value after '--code'") + usage},
        {{QStringLiteral("dump"), file, QStringLiteral("--code"), QStringLiteral("ZZZ")}, 4,
            QStringLiteral("bendario-cli dump: %1 holds no bend type ZZZ").arg(file)},
        {{QStringLiteral("dump"), file, QStringLiteral("--code=ZZZ")}, 4,
            QStringLiteral("bendario-cli dump: %1 holds no bend type ZZZ").arg(file)},
        {{QStringLiteral("dump"), file, QStringLiteral("--bogus"), QStringLiteral("x")}, 2,
            QStringLiteral("bendario-cli dump: unknown option --bogus") + usage},
        {{QStringLiteral("check"), file, QStringLiteral("--json=yes")}, 2,
            QStringLiteral("bendario-cli check: unexpected value after '--json'") + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = run(c.args);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // This one must stop the case when it fails, because the next check reads the first
        // element of the list.
        ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(r.errLines[0].startsWith(c.message)) << r.errLines[0].toStdString();
        // An empty standard output means a script reading it gets no partial result from a failed
        // run.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

TEST_F(Cli, HelpForTheToolAndForEachCommand)
{
    const CliRun tool = run({QStringLiteral("--help")});
    EXPECT_EQ(tool.exitCode, 0);
    EXPECT_TRUE(tool.errLines.isEmpty());
    // The line break and two blanks before the name tie the match to the start of a line in the
    // command list, so a mention elsewhere in the help does not count.
    for (const char* command : {"list", "show", "dump", "check", "report", "printout"})
        EXPECT_TRUE(tool.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1StringView(command)))) << command;
    for (const char* exit : {"  2 ", "  3 ", "  4 ", "  5 "})
        EXPECT_TRUE(tool.out.contains(QLatin1StringView(exit))) << exit;
    EXPECT_EQ(run({QStringLiteral("-h")}).out, tool.out);

    // One option per command is enough to show that the help printed belongs to that command. A
    // new command needs an entry here and in the list above.
    const QList<std::pair<QString, QString>> commands = {{QStringLiteral("list"), QStringLiteral("--json")},
        {QStringLiteral("show"), QStringLiteral("--installed")},
        {QStringLiteral("dump"), QStringLiteral("--code CODE")}, {QStringLiteral("check"), QStringLiteral("--json")},
        {QStringLiteral("report"), QStringLiteral("--pdf OUT")},
        {QStringLiteral("printout"), QStringLiteral("--ruling yes|no")}};
    for (const auto& [command, option] : commands) {
        SCOPED_TRACE(command.toStdString());
        const CliRun help = run({command, QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.errLines.isEmpty()) << help.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: bendario-cli ") + command + u' '))
            << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("  ") + option)) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("-h, --help"))) << help.out.toStdString();
        // Help wins over what else the line holds, and has the same text however it is asked for.
        EXPECT_EQ(run({command, QStringLiteral("no-such-file"), QStringLiteral("-h")}).out, help.out);
        EXPECT_EQ(run({QStringLiteral("help"), command}).out, help.out);
    }
}

TEST_F(Cli, VersionNamesTheTool)
{
    const CliRun r = run({QStringLiteral("--version")});
    EXPECT_EQ(r.exitCode, 0);
    // Two or three numbers are accepted, such as 1.4 or 1.4.2, and nothing may stand before the
    // name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^bendario-cli \\d+\\.\\d+(\\.\\d+)?\n$")).match(r.out).hasMatch())
        << r.out.toStdString();
    EXPECT_TRUE(r.errLines.isEmpty());
}

TEST_F(Cli, GarbageIsReportedNeverACrash)
{
    QRandomGenerator random(20261230);
    // The fixed sizes lie on both sides of one record: 830 is a byte short, 831 is exact and 832
    // leaves one byte over. Of the random ones below, 831 * 40 + 17 gives 40 whole records and 17
    // trailing bytes.
    QList<QByteArray> inputs = {QByteArray(1, '\xFF'), QByteArray(830, '\xFF'), QByteArray(831, '\xFF'),
        QByteArray(832, '\x80'), QByteArray(831 * 5, '\0')};
    for (const int size : {1, 500, 831, 2000, 831 * 40 + 17}) {
        QByteArray bytes(size, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random.bounded(256));
        inputs << bytes;
    }
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString file = write(QStringLiteral("garbage%1.dat").arg(i), inputs[i]);
        const QList<QStringList> commands = {
            {QStringLiteral("list"), file},
            {QStringLiteral("show"), file, QString::fromLatin1(inputs[i].left(3).toHex()).left(3)},
            {QStringLiteral("dump"), file},
            {QStringLiteral("check"), file},
        };
        for (const QStringList& args : commands) {
            SCOPED_TRACE(args.join(u' ').toStdString());
            const CliRun r = run(args);
            EXPECT_FALSE(r.crashed);
            // Done, problems found, or the file cannot be read; never a usage error (the code may be absent).
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1 || r.exitCode == 3 || r.exitCode == 4) << r.exitCode;
            EXPECT_LE(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
        }
        // Control characters from the file never reach the terminal.
        const CliRun listed = run({QStringLiteral("list"), file});
        // The tab and the line break are list's own separators, so they are the two control
        // characters let through.
        for (QChar c : listed.out)
            EXPECT_TRUE(c == u'\n' || c == u'\t' || c.unicode() >= 0x20) << int(c.unicode());
        // What dump gives is JSON, whatever the bytes.
        const CliRun dumped = run({QStringLiteral("dump"), file});
        QJsonParseError parseError;
        QJsonDocument::fromJson(dumped.out.toUtf8(), &parseError);
        EXPECT_EQ(parseError.error, QJsonParseError::NoError) << i;
    }
}

TEST_F(Cli, FileTooLargeForALibraryIsRefused)
{
    const QString path = write(QStringLiteral("huge.dat"), QByteArray());
    {
        // The inner block closes the file before the tool opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // One record more than the limit is the smallest whole library that has to be refused. The
        // size is worked out in 64 bits because the product may not fit an int.
        ASSERT_TRUE(file.resize(qint64(kMaxLibraryRecords + 1) * 831)); // sparse: no disk used
    }
    const CliRun r = run({QStringLiteral("check"), path});
    // The refusal counts as a file that cannot be read, not as a problem found in a library, so it
    // is 3 and not 1.
    EXPECT_EQ(r.exitCode, 3);
    ASSERT_EQ(r.errLines.size(), 1);
    EXPECT_TRUE(r.errLines[0].contains(QStringLiteral("too large"))) << r.errLines[0].toStdString();
}

} // namespace

namespace {

TEST_F(Cli, ADashReadsTheLibraryFromStandardInput)
{
    // Larger than a pipe holds at once, and with a problem for check to find.
    BendTypeLibrary library(200);
    // Codes run from K0 to K149 and then repeat, so records 151 to 200 share theirs with 1 to 50.
    // K7 is held by records 7 and 157, which makes show, dump and printout deal with two holders.
    for (int i = 1; i <= library.count(); ++i)
        library[i].setTypeName(QStringLiteral("K%1").arg(i % 150));
    library[7].setDimLetters(QStringLiteral("ABC"));
    // The four bytes after the last record give check a further problem and must travel through
    // the pipe as they do through the file.
    const QByteArray bytes = QByteArray(library.data(), library.byteSize()) + "tail";
    const QString file = write(QStringLiteral("lib.dat"), bytes);
    const QList<QStringList> commands = {
        {QStringLiteral("list")},
        {QStringLiteral("list"), QStringLiteral("--json")},
        {QStringLiteral("show"), QStringLiteral("k7")},
        {QStringLiteral("dump")},
        {QStringLiteral("dump"), QStringLiteral("--code=K7")},
        {QStringLiteral("check")},
        {QStringLiteral("printout"), QStringLiteral("K7")},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        QStringList fromFile = command;
        // The library goes right after the command name, before any option or code. The same
        // position is used for the path and for the dash, so the two runs differ in nothing else.
        fromFile.insert(1, file);
        QStringList fromInput = command;
        fromInput.insert(1, QStringLiteral("-"));
        const CliRun expected = run(fromFile);
        const CliRun got = runCli(fromInput, {}, &bytes);
        // The run on the file sets the expected result, so check may end with 1 here as long as
        // both do.
        EXPECT_EQ(got.exitCode, expected.exitCode);
        EXPECT_TRUE(got.errLines.isEmpty()) << got.errLines.join(u'\n').toStdString();
        if (command.first() == u"printout") // its heading holds the minute it was made
            EXPECT_EQ(got.out.section(u'\n', 1), expected.out.section(u'\n', 1));
        else
            EXPECT_EQ(got.out, expected.out);
    }
    // With no path to name, the message says standard input instead.
    const CliRun missing = runCli({QStringLiteral("show"), QStringLiteral("-"), QStringLiteral("Q")}, {}, &bytes);
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_EQ(missing.errLines, QStringList{QStringLiteral("bendario-cli show: standard input holds no bend type Q")});
}

// Every key of a JSON value, at any depth.
void collectKeys(const QJsonValue& value, QStringList& keys)
{
    // Plain values add nothing. Array elements are visited for the objects they may hold, such as
    // a field given as text with its fill.
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            collectKeys(v, keys);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            keys << it.key();
            collectKeys(it.value(), keys);
        }
    }
}

TEST_F(Cli, EveryJsonKeyIsCamelCase)
{
    BendTypeLibrary library = sample();
    // These changes bring out keys that the plain sample would not: the copy is a duplicate for
    // check to report, the raw A+B is dumped as an object with text and fill, and the control
    // characters as one with hex. The two trailing bytes add another problem.
    library.append(library[1]);
    library[2].setRaw(BendField::LengthFormula, 1, "A+B");
    library[3].setRaw(BendField::DimLetters, 1, QByteArray("\x01\x02", 2));
    const QString file = write(QStringLiteral("lib.dat"), library, "xy");
    const QList<QStringList> commands = {
        {QStringLiteral("list"), QStringLiteral("--json"), file},
        {QStringLiteral("show"), QStringLiteral("--json"), file, QStringLiteral("H51")},
        {QStringLiteral("dump"), file},
        {QStringLiteral("check"), QStringLiteral("--json"), file},
    };
    // A small letter first, then letters and digits: typeName passes, TypeName and type_name do
    // not.
    const QRegularExpression camelCase(QStringLiteral("^[a-z][a-zA-Z0-9]*$"));
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun r = run(args);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(r.outBytes, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
        QStringList keys;
        // A document is either an array or an object at the top, as with dump and check, so it is
        // wrapped in a value that the recursion can start from.
        collectKeys(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), keys);
        // Without this an empty result would pass, as the loop below would have nothing to look
        // at.
        EXPECT_FALSE(keys.isEmpty());
        for (const QString& key : keys)
            EXPECT_TRUE(camelCase.match(key).hasMatch()) << key.toStdString();
    }
}

TEST_F(Cli, EveryCommandReadsALibraryCutShortWithTrailingBytesOrDuplicates)
{
    const BendTypeLibrary three = sample(); // H51, 7, A1
    const QByteArray whole(three.data(), three.byteSize());
    BendTypeLibrary twice = sample();
    twice.append(sample()[1]);
    // The copy held bcd and now holds only two letters. Written over BCD from record 1 it changes
    // the first two places and leaves the third, so the merged sheet reads XYD.
    twice[4].setDimLetters(QStringLiteral("XY")); // the later record is written over the earlier one
    struct Case {
        const char* name;
        QByteArray bytes;
        QString listed;
        QString checkLine; // a line check writes
        int showA1; // exit code of show and printout for A1, the third record
        qsizetype dumped; // records dump gives
    };
    // Bytes after the last whole record are ignored once there is at least one whole record: 2 *
    // 831 + 400 bytes give two records, and A1 is not found. A file of 500 bytes has no whole
    // record and is read as the start of record 1, so H51 is still listed and shown.
    const Case cases[] = {
        {"cut short in its last record", whole.left(2 * 831 + 400), QStringLiteral("1\tH51\n2\t7\n"),
            QStringLiteral("problem: 400 bytes after the last whole record are ignored and gone after the next save"),
            4, 2},
        {"with trailing bytes", whole + "trailing", QStringLiteral("1\tH51\n2\t7\n3\tA1\n"),
            QStringLiteral("trailing bytes: 8"), 0, 3},
        {"with duplicates", QByteArray(twice.data(), twice.byteSize()), QStringLiteral("1\tH51\n2\t7\n3\tA1\n4\tH51\n"),
            QStringLiteral("problem: code H51 is held by records 1, 4"), 0, 4},
        {"shorter than a record", whole.left(500), QStringLiteral("1\tH51\n"), QStringLiteral("records: 1"), 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QStringLiteral("lib.dat"), c.bytes);
        EXPECT_EQ(run({QStringLiteral("list"), file}).out, c.listed);
        const CliRun checked = run({QStringLiteral("check"), file});
        EXPECT_TRUE(checked.out.split(u'\n').contains(c.checkLine)) << checked.out.toStdString();
        EXPECT_EQ(run({QStringLiteral("show"), file, QStringLiteral("A1")}).exitCode, c.showA1);
        EXPECT_EQ(run({QStringLiteral("printout"), file, QStringLiteral("A1")}).exitCode, c.showA1);
        const CliRun dumped = run({QStringLiteral("dump"), file});
        EXPECT_EQ(QJsonDocument::fromJson(dumped.outBytes).array().size(), c.dumped);
        const CliRun shown = run({QStringLiteral("show"), file, QStringLiteral("H51")});
        ASSERT_EQ(shown.exitCode, 0);
        // The second line of the sheet holds the dimension letters, and its value starts after the
        // 40 columns of the label.
        const QString dimLetters = shown.out.section(u'\n', 1, 1).mid(40);
        // Four dumped records occur in the case with duplicates alone, so the count serves to pick
        // the merged letters.
        EXPECT_EQ(dimLetters, QLatin1StringView(c.dumped == 4 ? "XYD" : "BCD"));
        const CliRun printed = run({QStringLiteral("printout"), file, QStringLiteral("H51")});
        EXPECT_TRUE(printed.out.contains(QLatin1StringView(c.dumped == 4 ? "XYD" : "BCD")))
            << printed.out.toStdString();
    }
}

} // namespace

namespace {

TEST_F(Cli, ShowAndPrintoutFindEveryRecordOfTheCodeInALargeLibrary)
{
    // 50,000 empty records but six of one code, at both ends and on each side of where two, four or five
    // parts meet: the large library is searched in parts, and the sheet takes the records in file order all
    // the same. Each later one is shorter, so each shows in one letter.
    const QString path = write(QStringLiteral("large.dat"), QByteArray());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Growing the file with resize fills it with zeros, which read as empty records, and
        // avoids building some 41 MB in memory.
        ASSERT_TRUE(file.resize(qint64(50'000) * 831));
        // Written over each other in file order, the letters go from ABCDEF to GHIJKF, LMNOKF,
        // PQROKF, STROKF and at last UTROKF. Every record leaves one letter of its own, so one
        // that is missed or taken out of order changes the result.
        const std::pair<int, const char*> holders[]
            = {{1, "ABCDEF"}, {10'000, "GHIJK"}, {10'001, "LMNO"}, {25'000, "PQR"}, {25'001, "ST"}, {50'000, "U"}};
        for (const auto& [record, letters] : holders) {
            BendTypeRecord r;
            r.setTypeName(QStringLiteral("Q1"));
            r.setDimLetters(QString::fromLatin1(letters));
            // Records count from 1 and file positions from 0, so record 1 starts at byte 0 and
            // record 10,001 at 10,000 * 831.
            ASSERT_TRUE(file.seek(qint64(record - 1) * 831));
            ASSERT_EQ(file.write(r.bytes().data(), 831), 831);
        }
    }
    const CliRun shown = run({QStringLiteral("show"), QStringLiteral("--json"), path, QStringLiteral("q1")});
    ASSERT_EQ(shown.exitCode, 0) << shown.errLines.join(u'\n').toStdString();
    const QJsonObject sheet = QJsonDocument::fromJson(shown.outBytes).object();
    // The sheet made from several records carries the number of the first.
    EXPECT_EQ(sheet[u"record"].toInt(), 1);
    // Each later record written over the one before.
    EXPECT_EQ(sheet[u"lines"][1][u"value"].toString(), QStringLiteral("UTROKF"));
    const CliRun printed = run({QStringLiteral("printout"), path, QStringLiteral("Q1")});
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_TRUE(printed.out.contains(QStringLiteral("UTROKF")));
    EXPECT_EQ(run({QStringLiteral("show"), path, QStringLiteral("Q2")}).exitCode, 4);
    // Counting line breaks ties this to dump's layout: a change in how it breaks lines changes the
    // count even when the same records are found.
    EXPECT_EQ(run({QStringLiteral("dump"), path, QStringLiteral("--code=Q1")}).out.count(u'\n'), 8);
}

} // namespace

namespace {

TEST_F(Cli, ALibraryCutShortWhileItIsReadIsAReadFailureNotACrash)
{
    const QString path = write(QStringLiteral("shrinking.dat"), QByteArray());
    // The file stays open in the test for the whole run, so that it can be cut while the tool has
    // it in use.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // About 125 MB of records give far more output than a pipe can hold, so the tool cannot finish
    // before the cut.
    ASSERT_TRUE(file.resize(qint64(150'000) * 831));
    // The tool's output goes to a pipe that is not read at first: it waits there, in the first part of the
    // file, while the file is cut short under it.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    QProcess process;
    // This runs in the child process before the tool starts and puts the pipe's write end in place
    // of standard output. QProcess then does not collect that output itself, and the test decides
    // when it is read.
    process.setChildProcessModifier([pipe] {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
    });
    // The test's own copy of the write end is closed right after the start. While it stayed open,
    // the reading loop below would never see the end of the output.
    process.start(QStringLiteral(BENDARIO_CLI), {QStringLiteral("dump"), path});
    ::close(pipe[1]);
    ASSERT_TRUE(process.waitForStarted());
    char buffer[65536];
    // The read blocks until the first output arrives, so the tool is known to be past opening the
    // file and into writing.
    ASSERT_GT(::read(pipe[0], buffer, 4096), 0);
    // The pause gives the tool time to fill the pipe again and block on it before the file
    // shrinks.
    QThread::msleep(300);
    ASSERT_TRUE(file.resize(0));
    // The rest is read and dropped. This has to come before the wait for the end, as the tool
    // would otherwise stay blocked on a full pipe.
    while (::read(pipe[0], buffer, sizeof buffer) > 0) { }
    ::close(pipe[0]);
    ASSERT_TRUE(process.waitForFinished(60000));
    // On Unix, touching a mapped page beyond the end of a shortened file raises a signal that ends
    // the process by default. A normal exit shows that the cut ended in the tool's own error path.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(process.exitCode(), 3);
    // The comparison is with all of standard error, so the failure must give this one line and
    // nothing more.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
        QStringLiteral("bendario-cli dump: cannot read %1: the file was cut short while it was read\n").arg(path));
}

} // namespace
