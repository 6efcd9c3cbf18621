/*
 * Checks the printout of a bend type in three stages: its text, the print command of the main
 * window, and the finished PDF. The text tests call the printout functions directly with a chosen
 * clock and locale. The command tests write a setup sheet and a library to temporary drives, open
 * the window over them, and click the button with a recording control in the printer's place. One
 * click runs the whole command, dialogs included, so the answers are queued before it in the order
 * viewer, confirmation, printer dialog. The PDF tests put the real print control in and read its
 * file back with the poppler tools.
 */
#include "editor/formulaprintout.h"

#include "mainwindowfixture.h"
#include "poppler.h"
#include "recordingviewcontrol.h"
#include "scriptedmodalrunner.h"
#include "util/text.h"
#include "widgets/qtprintcontrol.h"
#include "windows/frmviewfilebig.h"
#include "windows/printwindows.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kWork = QStringLiteral("C:\\WORK");
// The program names this file just temp.TXT, so it lands in the current folder; the Printout
// fixture makes kWork that folder.
const QString kWorkFile = QStringLiteral("C:\\WORK\\temp.TXT");

// The text expected for one sheet line: the prompt filled up to 40 characters, then the value, the
// whole cut at 75. That leaves 35 characters for the value, so one of 40 loses its last five.
QString sheetLine(int n, const QString& value)
{
    return (SheetPrompt(n).leftJustified(40, u' ') + value).left(75);
}

// The heading as it reads with the fixture's clock (15 June 2026, 10:30) in the United States.
QString heading(const QString& code)
{
    // The part before the code is 26 characters long: a blank, 18 for the date and time, seven
    // blanks. For H51 the text ends at character 58, and 17 blanks fill it up to 75.
    return (QStringLiteral(" 6/15/2026 10:30 AM       ") + code + QStringLiteral(" CUSTOM BEND TYPE DESCRIPTION"))
        .leftJustified(75, u' ');
}

// A clock a minute later at each reading.
class TickingClock : public Clock {
public:
    // The count goes up after it is used: the first reading gives 15:45:12, the second 15:46:12.
    // now() is const, hence the mutable counter.
    QDateTime now() const override { return m_next.addSecs(60 * m_reads++); }

private:
    QDateTime m_next{QDate(2010, 5, 1), QTime(15, 45, 12)};
    mutable int m_reads = 0;
};

// ---- The printout text

struct DateCase {
    const char* locale;
    QDateTime when;
    const char* text;
};

TEST(FormulaPrintoutDate, IsTheGeneralDateOfTheLocaleToTheMinute)
{
    // Seconds are cut off, not rounded: 0:05:59 stays 12:05 AM. The expected texts have ordinary
    // blanks, so a locale whose data puts another kind of space before AM or PM still has to give
    // a plain one.
    const std::vector<DateCase> cases = {
        {"en_US", QDateTime(QDate(2010, 5, 1), QTime(15, 45, 12)), "5/1/2010 3:45 PM"},
        {"en_US", QDateTime(QDate(2026, 12, 31), QTime(0, 5, 59)), "12/31/2026 12:05 AM"},
        // Where the time has no AM or PM mark the minutes stay and the seconds go all the same.
        {"en_GB", QDateTime(QDate(2010, 5, 1), QTime(15, 45, 12)), "01/05/2010 15:45"},
        {"de_DE", QDateTime(QDate(2010, 5, 1), QTime(9, 5, 0)), "01.05.2010 09:05"},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(FormulaPrintoutDate(c.when, QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.text))
            << c.locale << " " << c.when.toString(Qt::ISODate).toStdString();
    }
}

TEST(FormulaPrintoutHeading, IsAlways75CharactersWithTheCodeAtCharacter27)
{
    const QDateTime when(QDate(2010, 12, 28), QTime(15, 45, 12));
    // Dates of different length and script: the blanks after the date have to take up the
    // difference, or the code would move from its place.
    for (const char* locale : {"en_US", "de_DE", "sd_IN", "th_TH"}) {
        for (const QString& code : {QStringLiteral("H51"), QStringLiteral("7"), QString()}) {
            const QString line = FormulaPrintoutHeading(code, when, QLocale(QString::fromLatin1(locale)));
            EXPECT_EQ(line.size(), 75) << locale;
            EXPECT_EQ(line[0], u' ') << locale;
            // Index 26 is character 27, and 29 is the length of the fixed words with their leading
            // blank. With an empty code the fixed words themselves start there.
            EXPECT_EQ(line.mid(26, code.size() + 29), code + QStringLiteral(" CUSTOM BEND TYPE DESCRIPTION")) << locale;
        }
    }
    EXPECT_EQ(FormulaPrintoutHeading(QStringLiteral("H51"), when, QLocale(QStringLiteral("en_US"))),
        QStringLiteral(" 12/28/2010 3:45 PM       H51 CUSTOM BEND TYPE DESCRIPTION                 "));
}

struct LinesCase {
    const char* name;
    // Values by sheet line number, counted from 1; a line not named here stays empty and prints
    // its prompt alone.
    QMap<int, QString> values;
    // The sheet lines written, in order; 0 stands for the form feed and the second heading.
    QList<int> sheetLines;
};

// The numbers from `from` to `last`, both included: upTo(40, 30) gives 30 to 40, eleven numbers.
QList<int> upTo(int last, int from = 1)
{
    QList<int> lines;
    for (int i = from; i <= last; ++i)
        lines << i;
    return lines;
}

TEST(FormulaPrintoutLines, RunToTheLastValueWithAPageBreakBeforeLine30)
{
    const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    const std::vector<LinesCase> cases = {
        {"no values", {}, {}},
        {"last value on line 12", {{1, QStringLiteral("H")}, {3, QStringLiteral("A+B")}, {12, QStringLiteral("X")}},
            upTo(12)},
        {"a value on line 40", {{2, QStringLiteral("AB")}, {40, QStringLiteral("K1410E")}},
            upTo(29) + QList<int>{0} + upTo(40, 30)},
        {"a value on line 30 alone", {{30, QStringLiteral("Z")}}, upTo(29) + QList<int>{0, 30}},
        {"a value of 40 characters", {{3, forty}}, upTo(3)},
        {"line 100", {{100, QStringLiteral("last")}}, upTo(29) + QList<int>{0} + upTo(100, 30)},
    };
    for (const LinesCase& c : cases) {
        // A new sheet for each case, so that no value of an earlier case lengthens the printout.
        EditingSheet sheet;
        sheet.setprompts();
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            sheet.setValue(it.key(), it.value());
        FixedClock clock;
        const QStringList lines
            = FormulaPrintoutLines(sheet, QStringLiteral("H51"), clock, QLocale(QStringLiteral("en_US")));

        QStringList expected{heading(QStringLiteral("H51"))};
        for (int n : c.sheetLines) {
            // The break is two entries, the form feed and the heading, so a printout over two
            // pages has three lines more than its sheet lines.
            if (n == 0)
                expected << QStringLiteral("\f") << heading(QStringLiteral("H51"));
            else
                expected << StripTrailingNuls(sheetLine(n, c.values.value(n)));
        }
        EXPECT_EQ(lines, expected) << c.name;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // The second heading is passed over because headings keep the blanks that fill them up
            // to 75; the other lines may not end in one.
            if (lines[i] == expected[0])
                continue;
            EXPECT_LE(lines[i].size(), 75) << c.name;
            EXPECT_FALSE(lines[i].endsWith(u' ') || lines[i].endsWith(u'\0')) << c.name << " line " << i;
        }
    }
}

TEST(FormulaPrintoutLines, AValueIsCutWhereTheLineReaches75Characters)
{
    EditingSheet sheet;
    sheet.setprompts();
    sheet.setValue(3, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"));
    FixedClock clock;
    const QStringList lines
        = FormulaPrintoutLines(sheet, QStringLiteral("H51"), clock, QLocale(QStringLiteral("en_US")));
    ASSERT_EQ(lines.size(), 4);
    // The prompt takes exactly 40 characters here, so the value keeps its first 35 and ends at the
    // digit 8.
    EXPECT_EQ(lines[3], QStringLiteral("Tag Length Formula ex A+B+G A+2*PI*R+G  ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"));
}

TEST(FormulaPrintoutLines, EachHeadingReadsTheClockAfresh)
{
    EditingSheet sheet;
    sheet.setprompts();
    sheet.setValue(31, QStringLiteral("A0205S"));
    TickingClock clock;
    const QStringList lines
        = FormulaPrintoutLines(sheet, QStringLiteral("S60"), clock, QLocale(QStringLiteral("en_US")));
    ASSERT_EQ(lines.size(), 34);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(" 5/1/2010 3:45 PM "))) << lines[0].toStdString();
    // Exactly one minute later: a reading of the clock in between, or two for one heading, would
    // show a later time.
    EXPECT_TRUE(lines[31].startsWith(QStringLiteral(" 5/1/2010 3:46 PM "))) << lines[31].toStdString();
}

TEST(FormulaPrintoutBytes, AreWindows1252LinesEndedByCrLf)
{
    // The form feed is a line of its own and gets CR LF like the others. The accented letter must
    // come out as the single byte E9, where UTF-8 would give two.
    EXPECT_EQ(FormulaPrintoutBytes({QStringLiteral(" head"), QStringLiteral("\f"), QStringLiteral("caf\u00e9")}),
        QByteArray(" head\r\n\f\r\ncaf\xe9\r\n"));
}

// ---- The command of the main window

QByteArray libraryOf(const std::vector<BendTypeRecord>& records)
{
    BendTypeLibrary library(static_cast<int>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        library[static_cast<int>(i + 1)] = records[i];
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteBendTypeLibrary(buffer, library);
    return buffer.data();
}

// A record with a code and no values; printed as it is, it gives the heading alone.
BendTypeRecord bendType(const QString& code)
{
    BendTypeRecord record;
    record.setTypeName(code);
    return record;
}

class Printout : public MainWindowTest {
protected:
    Printout()
    {
        // The expected headings are in the form used in the United States, so the default locale
        // is set before a window exists. The old one is kept here and put back by the destructor,
        // or later tests in the same process would run with this one.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        drives.writeFile(QStringLiteral("C:\\windows\\media\\music~16.wav"), "RIFF");
        drives.enterFolder(kWork);
    }
    ~Printout() override { QLocale::setDefault(m_locale); }

    // The main window over a library of these records; the print control records what is printed.
    void startWith(const std::vector<BendTypeRecord>& records, QMap<int, QString> setup = {})
    {
        if (!setup.contains(168))
            setup[168] = QStringLiteral("N");
        drives.writeFile(kParmsPath, SetupSheet(setup));
        // Both files have to be there before startWithFiles opens the window over them, and
        // setPrintWindows needs the window, so these steps keep their order.
        drives.writeFile(kLibraryPath, libraryOf(records));
        startWithFiles();
        window->setPrintWindows(std::make_unique<PrintWindows>(
            t.program, runner,
            [this] {
                auto control = std::make_unique<RecordingViewControl>();
                // The pointer is noted before ownership passes to the caller of this function. It
                // is good only as long as that owner keeps the control, so tests read `made` while
                // the window is still open.
                made.push_back(control.get());
                return control;
            },
            window.get()));
    }

    void clickPrint()
    {
        // Both records are emptied first, so that counts taken afterwards belong to this click.
        // The click returns once the command has ended, dialogs and all, and the results can be
        // checked directly.
        t.dialogs.shown.clear();
        t.sound.played.clear();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdPrintbendtype")), Qt::LeftButton);
    }

    // The viewer's caption and rows as shown.
    struct Viewed {
        QString caption;
        int columns = 0;
        QStringList rows;
    };
    // Queues the handling of the viewer, which takes place later, during clickPrint; `seen` must
    // therefore live until then. Rows are added to it and never cleared, so each use needs a
    // Viewed of its own.
    void expectViewer(Viewed& seen)
    {
        runner.push([&seen](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("frmViewfilebig"));
            seen.caption = d.windowTitle();
            auto* grid = d.findChild<SpreadGrid*>(QStringLiteral("zgrid"));
            seen.columns = grid->maxCols();
            for (int r = 1; r <= grid->maxRows(); ++r)
                seen.rows << grid->text(1, r);
            // Without this the viewer would stay open and the command would not go on to its
            // question.
            d.close();
        });
    }
    // To be queued after expectViewer, since the printer dialog comes second; the handler checks
    // the dialog's name, so a wrong order shows up.
    void expectPrinterDialogOkay()
    {
        runner.push([](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("frmPrinterdialogbox"));
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdOkay")), Qt::LeftButton);
        });
    }

    QStringList workFileLines() const
    {
        QString text = QString::fromLatin1(drives.readFile(kWorkFile));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // The last line end is taken off before splitting, or an empty entry would follow the last
        // line. When there is no file the check above fails and the list holds one empty string.
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }
    // The titles of the questions whether to go on, in the order asked. Other boxes, such as an
    // error or a reminder, are recorded in the same place and are left out here.
    QStringList confirmations() const
    {
        QStringList titles;
        for (const auto& s : t.dialogs.shown) {
            if (s.text.startsWith(QStringLiteral("Do you want to continue ?")))
                titles << s.title;
        }
        return titles;
    }

    ScriptedModalRunner& runner = modal;
    std::vector<RecordingViewControl*> made;

private:
    QLocale m_locale;
};

TEST_F(Printout, NoBendTypeGivesTheAlertCueAlone)
{
    startWith({bendType(QStringLiteral("H51"))});
    clickPrint();
    EXPECT_EQ(t.sound.played.size(), 1);
    EXPECT_FALSE(drives.exists(kWorkFile));
    // Neither the viewer nor the printer dialog ran, and no print control was even made.
    EXPECT_EQ(runner.runs, 0);
    EXPECT_TRUE(confirmations().isEmpty());
    EXPECT_TRUE(made.empty());
    // The grid takes the focus, and the grid's own reminder to pick a bend type is all that is shown.
    for (const auto& s : t.dialogs.shown)
        EXPECT_EQ(s.title, QStringLiteral("Please Choose a Bend Type"));
}

TEST_F(Printout, WritesTheWorkFileShowsItThenPrintsItRuledFromRow4)
{
    BendTypeRecord h51 = bendType(QStringLiteral("H51"));
    h51.setHeavyLight(QStringLiteral("H"));
    h51.setDimLetters(QStringLiteral("BCDE"));
    h51.setBendDeduct(5, QStringLiteral("DE=90*(PI/180)"));
    startWith({h51}, {{35, QStringLiteral("Y")}});
    pick(QStringLiteral("H51"));
    Viewed seen;
    expectViewer(seen);
    t.dialogs.answer(DialogAnswer::Yes);
    expectPrinterDialogOkay();
    clickPrint();

    QStringList expected{heading(QStringLiteral("H51"))};
    for (int n = 1; n <= 12; ++n) {
        const QMap<int, QString> values{
            {1, QStringLiteral("H")}, {2, QStringLiteral("BCDE")}, {12, QStringLiteral("DE=90*(PI/180)")}};
        expected << StripTrailingNuls(sheetLine(n, values.value(n)));
    }
    EXPECT_EQ(workFileLines(), expected);

    EXPECT_EQ(seen.caption, QStringLiteral("BEND TYPE H51  --  View File, then Click on X to Exit"));
    EXPECT_EQ(seen.columns, 1);
    EXPECT_EQ(seen.rows, expected);
    EXPECT_EQ(t.program.viewer.ViewFileName, QStringLiteral("temp.TXT"));

    EXPECT_EQ(confirmations(), QStringList{QStringLiteral("Printout For Bend Type: H51")});
    ASSERT_EQ(made.size(), 1u);
    const RecordingViewControl& printed = *made[0];
    EXPECT_EQ(printed.documentName, QStringLiteral("Printout For Bend Type: H51"));
    ASSERT_EQ(printed.prints.size(), 1u);
    // Row 3 holds the heading, rows 4 on the sheet lines; the boxes of the even rows start at row 4.
    EXPECT_EQ(printed.lineAt(1, 3 * 240), StripTrailingNuls(expected[0]));
    EXPECT_EQ(printed.lineAt(1, 5 * 240), expected[2]);
    ASSERT_FALSE(printed.boxes.empty());
    // 4 * 240 - 36 = 924: the box starts a little above the text of its row.
    EXPECT_EQ(printed.boxes.front().y1, 4 * 240 - 36);
    // The 12 sheet lines take rows 4 to 15, of which 4, 6, 8, 10, 12 and 14 are even: six boxes.
    EXPECT_EQ(printed.boxes.size(), 6u);
    // Two dialogs, the viewer and the printer dialog; the question between them goes through
    // t.dialogs and is not counted. An empty queue then shows that both handlers were used.
    EXPECT_EQ(runner.runs, 2);
    EXPECT_TRUE(runner.empty());
    EXPECT_TRUE(window->findChild<SpreadGrid*>(QStringLiteral("vaSpread1"))->hasFocus());
}

TEST_F(Printout, ABendTypeWithoutValuesGivesTheHeadingAloneAndStillAsksToPrint)
{
    startWith({bendType(QStringLiteral("H51"))}, {{35, QStringLiteral("N")}});
    pick(QStringLiteral("H51"));
    Viewed seen;
    expectViewer(seen);
    t.dialogs.answer(DialogAnswer::Yes);
    expectPrinterDialogOkay();
    clickPrint();
    EXPECT_EQ(workFileLines(), QStringList{heading(QStringLiteral("H51"))});
    EXPECT_EQ(seen.rows, QStringList{heading(QStringLiteral("H51"))});
    EXPECT_EQ(confirmations(), QStringList{QStringLiteral("Printout For Bend Type: H51")});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->prints.size(), 1u);
    // Setup line 35 at N prints without ruling.
    EXPECT_TRUE(made[0]->boxes.empty());
}

TEST_F(Printout, TheSecondUseLeavesOnlyItsOwnDescription)
{
    BendTypeRecord longer = bendType(QStringLiteral("L40"));
    longer.setTagDimPlacement(10, QStringLiteral("K1410E"));
    BendTypeRecord shorter = bendType(QStringLiteral("S12"));
    shorter.setBendDeduct(5, QStringLiteral("X"));
    startWith({longer, shorter});

    pick(QStringLiteral("L40"));
    Viewed first;
    expectViewer(first);
    t.dialogs.answer(DialogAnswer::No);
    clickPrint();
    const QStringList firstLines = workFileLines();
    ASSERT_EQ(firstLines.size(), 43);
    EXPECT_EQ(firstLines[30], QStringLiteral("\f"));
    EXPECT_EQ(firstLines[31], heading(QStringLiteral("L40")));
    EXPECT_EQ(firstLines[42], sheetLine(40, QStringLiteral("K1410E")));
    EXPECT_EQ(first.rows, firstLines);

    pick(QStringLiteral("S12"));
    Viewed second;
    expectViewer(second);
    t.dialogs.answer(DialogAnswer::No);
    clickPrint();
    const QStringList secondLines = workFileLines();
    // Heading and 12 lines. The same file held 43 lines before, so a write that did not cut the
    // old contents off would leave the rest of L40 here.
    ASSERT_EQ(secondLines.size(), 13);
    EXPECT_EQ(secondLines[0], heading(QStringLiteral("S12")));
    EXPECT_EQ(secondLines[12], sheetLine(12, QStringLiteral("X")));
    EXPECT_EQ(second.rows, secondLines);
    // Declined both times: nothing printed.
    EXPECT_TRUE(made.empty() || made[0]->prints.empty());
}

// A link planted at the work file's name is replaced by the printout, never written through.
TEST_F(Printout, ALinkAtTheWorkFileIsReplacedNotWrittenThrough)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString victim = outside.path() + QStringLiteral("/victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The link is made before the window opens, so the first printout already finds it under the
    // name it is about to write.
    ASSERT_TRUE(QFile::link(victim, drives.host(kWorkFile)));
    BendTypeRecord record = bendType(QStringLiteral("S12"));
    record.setBendDeduct(5, QStringLiteral("X"));
    startWith({record});
    pick(QStringLiteral("S12"));
    Viewed seen;
    expectViewer(seen);
    t.dialogs.answer(DialogAnswer::No);
    clickPrint();

    // The name now stands for a plain file with the printout. Opening the link for writing would
    // have kept it and emptied the file it points to.
    EXPECT_FALSE(QFileInfo(drives.host(kWorkFile)).isSymLink());
    EXPECT_EQ(workFileLines().size(), 13);
    EXPECT_EQ(seen.rows, workFileLines());
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST_F(Printout, AWorkFileThatCannotBeWrittenIsToldAndNothingIsShown)
{
    struct Case {
        const char* name;
        // Makes the write fail in one particular way. It returns nothing because ASSERT_TRUE can
        // be used only in a function without a result.
        std::function<void(TempDrives&)> spoil;
        // The words the message uses for the place: the path while the folder exists, and just the
        // current folder once it is gone.
        QString folder;
    };
    const std::vector<Case> cases = {
        {"temp.TXT is a folder", [](TempDrives& d) { d.makeFolder(kWorkFile); }, QStringLiteral("the folder C:\\WORK")},
        {"the current folder was removed", [](TempDrives& d) { ASSERT_TRUE(QDir(d.host(kWork)).removeRecursively()); },
            QStringLiteral("the current folder")},
    };
    startWith({bendType(QStringLiteral("H51"))});
    pick(QStringLiteral("H51"));
    for (const Case& c : cases) {
        // The round before left this folder and deleted it, so each round enters it anew before
        // spoiling it.
        drives.enterFolder(kWork);
        c.spoil(drives);
        clickPrint();
        EXPECT_EQ(runner.runs, 0) << c.name;
        EXPECT_TRUE(confirmations().isEmpty()) << c.name;
        EXPECT_EQ(t.sound.played.size(), 1) << c.name;
        ASSERT_EQ(t.dialogs.shown.size(), 1u) << c.name;
        const auto& box = t.dialogs.shown[0];
        EXPECT_EQ(box.title, QStringLiteral("Printout Not Written")) << c.name;
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("The printout of bend type H51 could not be written: Bendario "
                                                       "could not write its work file temp.TXT in ")
            + c.folder + u'.'))
            << c.name << ": " << box.text.toStdString();
        EXPECT_EQ(box.icon, DialogIcon::Critical) << c.name;
        // The busy pointer has to be taken back on the way out of a failure too, not just after a
        // finished printout.
        EXPECT_FALSE(t.pointer.busy) << c.name;
        // The folder is left before it is deleted, which also clears away the folder named
        // temp.TXT inside it.
        drives.enterFolder(QStringLiteral("C:\\"));
        QDir(drives.host(kWork)).removeRecursively();
    }
}

// ---- From the button to a PDF file

QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Used on both sides of a comparison, because the number of blanks in text taken from a PDF
// depends on the layout. Line ends go as well, so the text becomes one long string.
QString withoutSpace(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

// The demo installation's library with this setup sheet, and the printout of `code` from the button to
// the PDF file device, written at `pdf`.
class PrintoutToPdf : public Printout {
protected:
    // An ASSERT in here ends just this function, not the test, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE; the same goes for printToPdf.
    void startOnDemo(const QByteArray& setup)
    {
        QFile demo(QStringLiteral(DEMO_DIR "/c/KORDEX/DATA/BENDING/BENDARIO.DAT"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        drives.writeFile(kLibraryPath, demo.readAll());
        drives.writeFile(kParmsPath, setup);
        startWithFiles();
        window->setPrintWindows(std::make_unique<PrintWindows>(
            t.program, runner,
            [&] {
                auto control = std::make_unique<QtPrintControl>(&runner);
                control->setPdfOutputPath(pdf);
                return control;
            },
            window.get()));
    }

    void printToPdf(const QString& code)
    {
        pick(code);
        runner.push([](QDialog& viewer) { viewer.close(); });
        t.dialogs.answer(DialogAnswer::Yes);
        // Set at the very end of the handler. An ASSERT inside it leaves only the handler, and one
        // that was never called would say nothing at all; the check after the click covers both.
        bool picked = false;
        runner.push([&](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(QStringLiteral("lstPrinters"));
            const QList<QListWidgetItem*> found = list->findItems(QtPrintControl::pdfDeviceName(), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            // visualItemRect is in the coordinates of the viewport, so the click goes to the
            // viewport and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdOkay")), Qt::LeftButton);
            picked = true;
        });
        clickPrint();
        ASSERT_TRUE(picked);
    }

    const QString pdf = drives.host(QStringLiteral("C:\\WORK\\printout.pdf"));
};

TEST_F(PrintoutToPdf, FromTheButtonToAPdfOfTheDemoBendType)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    ASSERT_NO_FATAL_FAILURE(startOnDemo(SetupSheet({{33, QStringLiteral("Courier New")}, {34, QStringLiteral("10")},
        {35, QStringLiteral("Y")}, {168, QStringLiteral("N")}})));
    ASSERT_NO_FATAL_FAILURE(printToPdf(QStringLiteral("H51")));
    EXPECT_EQ(confirmations(), QStringList{QStringLiteral("Printout For Bend Type: H51")});
    ASSERT_TRUE(QFile::exists(pdf)) << t.dialogs.texts().join(u'|').toStdString();

    const QString text
        = withoutSpace(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    for (const QString& line : {heading(QStringLiteral("H51")), QStringLiteral("Heavy or Light Bent (H/L)  H"),
             QStringLiteral("Dimension Letters for this Type ex BCD  BCDE"),
             QStringLiteral("Bend Deduct Formula #2                  CD=90*(PI/180)"),
             QStringLiteral("Tag dimension placement #4              E1012W"),
             QStringLiteral("Bnd Dir #1: 1=clock 2=counter 3=up 4=dn 1")}) {
        EXPECT_TRUE(text.contains(withoutSpace(line))) << line.toStdString();
    }
    // The second page starts with the heading again.
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // Once on each of the two pages; a heading missing on the second would give 1.
    EXPECT_EQ(text.count(withoutSpace(heading(QStringLiteral("H51")))), 2);
}

// A quarter inch of Letter paper, in points.
constexpr double kQuarterInch = 18;
// Letter paper is 8.5 by 11 inches, at 72 points an inch 612 by 792. At 144 dots per inch a point
// is two pixels, which gives a page of 1224 by 1584.
constexpr int kLetterWidthPoints = 612;
constexpr int kLetterHeightPoints = 792;

// Each page of the PDF drawn in grey at 144 dots per inch, the rows of its pixels top down.
std::vector<std::vector<QByteArray>> renderedPages(const QString& pdf, const QString& folder)
{
    std::vector<std::vector<QByteArray>> pages;
    const QString prefix = QDir(folder).filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("144"), pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return pages;
    QDir dir(folder);
    // Sorted by name, which is page order, since pdftoppm puts the page number at the end of the
    // prefix.
    for (const QString& name : dir.entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // P5, width, height, maximum value, then one byte a pixel.
        QList<QByteArray> header;
        // Collects words until there are four, however they are spread over lines: P5, then 1224
        // 1584, then 255 takes three. readLine also takes the line end after the last one, so the
        // next read starts at the first pixel.
        while (header.size() < 4 && !file.atEnd()) {
            const QByteArray line = file.readLine().simplified();
            if (!line.startsWith('#'))
                header += line.split(' ');
        }
        if (header.size() < 4)
            continue;
        const int width = header[1].toInt();
        const int height = header[2].toInt();
        std::vector<QByteArray> rows;
        for (int y = 0; y < height; ++y)
            rows.push_back(file.read(width));
        pages.push_back(std::move(rows));
    }
    return pages;
}

// The embedded faces, without their subset tags.
QStringList faces(const QString& pdf)
{
    QStringList names;
    // The first two lines of pdffonts are the column titles and a rule, hence mid(2). The name is
    // the first column; ABCDEF+Courier becomes Courier, and a name without a plus sign stays
    // whole.
    for (const QString& line : run(QStringLiteral("pdffonts"), {pdf}).split(u'\n').mid(2)) {
        const QString name = line.section(u' ', 0, 0);
        if (!name.isEmpty())
            names << name.section(u'+', -1);
    }
    names.removeDuplicates();
    return names;
}

// The editor's printout and bendario-cli's of the same bend type: every glyph, line and box at least a
// quarter inch from every edge of the Letter paper, in the same face at the same places.
TEST_F(PrintoutToPdf, StaysInsideThePrintableAreaAsTheCommandLineToolsDoesInTheSameFace)
{
    for (const char* tool : {"pdftotext", "pdffonts", "pdftoppm"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "poppler-utils (" << tool << ") is not installed";
    }
    // The demo's report font, Courier, and ruled rows, printed at once: the tool reads the same sheet.
    ASSERT_NO_FATAL_FAILURE(startOnDemo(SetupSheet({{33, QStringLiteral("Courier")}, {34, QStringLiteral(" 9.75")},
        {35, QStringLiteral("Y")}, {168, QStringLiteral("N")}})));
    ASSERT_NO_FATAL_FAILURE(printToPdf(QStringLiteral("Z7")));
    ASSERT_TRUE(QFile::exists(pdf));

    const QString cliPdf = drives.host(QStringLiteral("C:\\WORK\\cli.pdf"));
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the tool at the same temporary drives, so it reads the very library and setup sheet
    // the window was opened with.
    env.insert(QStringLiteral("KORDEX_DRIVES"), drives.root());
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(CLI_EXE),
        {QStringLiteral("printout"), QStringLiteral("--installed"), QStringLiteral("Z7"), QStringLiteral("--pdf"),
            cliPdf});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    for (const QString& file : {pdf, cliPdf}) {
        SCOPED_TRACE(file.toStdString());
        const std::vector<Poppler::Word> words = Poppler::words(file);
        // Without words the loop below would check nothing and pass, so a fair number of them is
        // required first.
        ASSERT_GT(words.size(), 40u);
        for (const Poppler::Word& w : words) {
            EXPECT_GE(w.xMin, kQuarterInch) << w.text.toStdString();
            EXPECT_GE(w.yMin, kQuarterInch) << w.text.toStdString();
            EXPECT_LE(w.xMax, kLetterWidthPoints - kQuarterInch) << w.text.toStdString();
            EXPECT_LE(w.yMax, kLetterHeightPoints - kQuarterInch) << w.text.toStdString();
        }
        // Boxes too, and any mark at all: nothing but white paper within a quarter inch of an edge.
        QTemporaryDir pixels;
        const auto pages = renderedPages(file, pixels.path());
        ASSERT_EQ(pages.size(), 2u);
        const int edge = int(kQuarterInch * 2); // pixels at 144 dots per inch
        for (std::size_t page = 0; page < pages.size(); ++page) {
            const auto& rows = pages[page];
            ASSERT_EQ(int(rows.size()), kLetterHeightPoints * 2);
            int marked = 0;
            int inside = 0;
            for (int y = 0; y < int(rows.size()); ++y) {
                const QByteArray& row = rows[std::size_t(y)];
                for (int x = 0; x < row.size(); ++x) {
                    // Nearly white counts as paper, which leaves room for faint shades from
                    // smoothed edges.
                    if (quint8(row[x]) >= 250)
                        continue;
                    // On a page 1224 pixels wide the margin is x from 0 to 35 and from 1188 on;
                    // top and bottom are measured in the same way.
                    if (x < edge || y < edge || x >= row.size() - edge || y >= int(rows.size()) - edge)
                        ++marked;
                    else
                        ++inside;
                }
            }
            EXPECT_EQ(marked, 0) << "page " << page + 1;
            // A blank page would have clean margins too; this makes sure there is something on it.
            EXPECT_GT(inside, 1000) << "page " << page + 1 << " is printed";
        }
    }

    // One face, and each line where the other program puts it.
    EXPECT_EQ(faces(pdf).join(u',').toStdString(), faces(cliPdf).join(u',').toStdString());
    EXPECT_EQ(faces(pdf).size(), 1) << faces(pdf).join(u',').toStdString();
    // The first word with exactly this text. ASSERT cannot be used in a function with a result, so
    // a word not found is recorded as a failure and an empty Word returned.
    const auto find = [](const QString& file, const QString& text) {
        for (const Poppler::Word& w : Poppler::words(file)) {
            if (w.text == text)
                return w;
        }
        ADD_FAILURE() << "no word " << text.toStdString();
        return Poppler::Word{};
    };
    // Each of these words begins a sheet line, so together they compare the left edge and the
    // height of lines from different parts of the sheet, to a tenth of a point.
    for (const char* word : {"Heavy", "Dimension", "Bnd"}) {
        const Poppler::Word a = find(pdf, QString::fromLatin1(word));
        const Poppler::Word b = find(cliPdf, QString::fromLatin1(word));
        EXPECT_NEAR(a.xMin, b.xMin, 0.1) << word;
        EXPECT_NEAR(a.yMin, b.yMin, 0.1) << word;
        EXPECT_NEAR(a.yMax, b.yMax, 0.1) << word;
    }
}

} // namespace
