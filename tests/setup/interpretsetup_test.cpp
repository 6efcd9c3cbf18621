/*
 * Checks how the lines of the setup sheet become program settings, and how the data drive question
 * can override one of them. Tests fill numbered lines of the sheet, call InterpretProgramSetup
 * with a search window and compare what comes out: settings, sheet text, dialogs and sounds. The
 * fixture tests script their answers before the run, because the dialogs and the search window
 * draw on them while it runs. The chosen drive is kept in the program object beside the settings,
 * so it outlasts a reset of the settings.
 */
#include "setup/interpretsetup.h"

#include "fakes.h"
#include "setuptestutil.h"
#include "tempdrives.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Turns a boolean into text so that drives, flags and numbers can share one expected column of
// type QString.
QString Flag(bool b)
{
    return b ? u"true"_s : u"false"_s;
}

struct RuleCase {
    const char* name;
    std::map<int, QString> values;
    // Picks the one setting the case is about and returns it as text. InterpretProgramSetup fills
    // others as well, and the case does not look at them.
    std::function<QString(const ProgramSettings&)> setting;
    QString expected;
};

const auto dataDrive = [](const ProgramSettings& s) { return s.DataDrive; };
const auto systemDrive = [](const ProgramSettings& s) { return s.SystemDrive; };
const auto ruling = [](const ProgramSettings& s) { return Flag(s.PrintoutRuling); };
const auto saveDisabled = [](const ProgramSettings& s) { return Flag(s.LibrarySaveDisabled); };
const auto option = [](const ProgramSettings& s) { return QString::number(s.PrintControlOption); };
// QString::number uses six significant digits for a double, so a size of 10.5 compares as the text
// 10.5.
const auto fontSize = [](const ProgramSettings& s) { return QString::number(s.PrinterFontSize); };
const auto localCopy = [](const ProgramSettings& s) { return Flag(s.UseLocalCopy); };
const auto database = [](const ProgramSettings& s) { return Flag(s.SetupDatabaseActive); };

// The yes-or-no lines come in two kinds that differ in their default. A not-no line is false for a
// lone N in either case, so both No and a blank give true. A yes line is true for a lone Y once
// blanks are trimmed, so both Yes and a blank give false.
TEST(InterpretSetup, ReadingRules)
{
    const std::vector<RuleCase> cases = {
        {"drive: one letter", {{2, u"d"_s}}, dataDrive, u"d:"_s},
        {"drive: two letters", {{2, u"DX"_s}}, dataDrive, u"D:"_s},
        {"drive: letter and colon", {{2, u"D:"_s}}, dataDrive, u"D:"_s},
        {"drive: network path", {{2, u"\\\\SERVER\\SHARE"_s}}, dataDrive, u"\\\\SERVER\\SHARE"_s},
        {"drive: with a folder", {{2, u"D:\\JOBS"_s}}, dataDrive, u"D:\\JOBS"_s},
        {"drive: blank", {}, dataDrive, u"C:"_s},
        {"drive: padded with NULs", {{2, QString(2, QChar(0)) + u" E "_s}}, dataDrive, u"E:"_s},
        {"line 1: C:\\", {{1, u"C:\\"_s}}, systemDrive, u"C:"_s},
        {"line 1: c:\\", {{1, u"c:\\"_s}}, systemDrive, u"C:"_s},
        {"line 1: D:\\", {{1, u"D:\\"_s}}, systemDrive, u"D:\\"_s},
        {"line 2 has no three-character rule", {{2, u"C:\\"_s}}, dataDrive, u"C:\\"_s},
        {"not-no: n", {{35, u"n"_s}}, ruling, u"false"_s},
        {"not-no: No", {{35, u"No"_s}}, ruling, u"true"_s},
        {"not-no: blank", {}, ruling, u"true"_s},
        {"yes: y", {{133, u" y "_s}}, saveDisabled, u"true"_s},
        {"yes: Yes", {{133, u"Yes"_s}}, saveDisabled, u"false"_s},
        {"yes: blank", {}, saveDisabled, u"false"_s},
        {"integer: blanks inside", {{20, u" 1 2 3 mm"_s}}, option, u"123"_s},
        {"integer: a half to even", {{20, u"2.5"_s}}, option, u"2"_s},
        {"integer: the other half", {{20, u"3.5"_s}}, option, u"4"_s},
        {"integer: lowest", {{20, u"-32768"_s}}, option, u"-32768"_s},
        {"integer: beyond 16 bits keeps the old value", {{20, u"40000"_s}}, option, u"7"_s},
        {"integer: rounds beyond 16 bits", {{20, u"32767.5"_s}}, option, u"7"_s},
        {"integer: no number", {{20, u"abc"_s}}, option, u"0"_s},
        {"real: blanks inside", {{34, u"1 0 . 5"_s}}, fontSize, u"10.5"_s},
        {"keyword in lower case", {{468, u"edbusing"_s}}, database, u"true"_s},
        {"second keyword in lower case", {{468, u"EDBUSING"_s}, {469, u"xedbonetimecreate"_s}}, database, u"false"_s},
        {"keyword must match whole", {{468, u"EDBUSING2"_s}}, database, u"false"_s},
        {"local copy: drive C whatever 378 says", {{2, u"c:"_s}, {378, u"Y"_s}}, localCopy, u"false"_s},
        {"local copy: other drive", {{2, u"D:"_s}}, localCopy, u"true"_s},
        {"local copy: other drive, N", {{2, u"D:"_s}, {378, u"n"_s}}, localCopy, u"false"_s},
        {"local copy: network path", {{2, u"\\\\SERVER\\SHARE"_s}, {378, u"Y"_s}}, localCopy, u"true"_s},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new program, because settings and sheet lines would otherwise carry
        // over from the case before.
        TestProgram t;
        NoSearchWindow noWindow;
        // A known start value makes an unchanged setting visible. 40000 lies outside the 16-bit
        // range and leaves 7. 32767.5 rounds half to even to 32768, one past the highest value,
        // and leaves 7 too. Text without a number is different: it sets 0.
        t.settings().PrintControlOption = 7;
        for (const auto& [k, v] : c.values)
            t.program.setupLines.setLine(k, SheetLine(u"Prompt"_s, v));
        InterpretProgramSetup(t.program, noWindow);
        EXPECT_EQ(c.setting(t.settings()), c.expected);
    }
}

TEST(InterpretSetup, EverySettingOfTheSheet)
{
    TestProgram t;
    NoSearchWindow noWindow;
    const std::map<int, QString> values = {
        {1, u"E:"_s},
        {2, u"D:"_s},
        {20, u"12"_s},
        {33, u"Courier New"_s},
        {34, u"11.5"_s},
        {35, u"N"_s},
        {133, u"Y"_s},
        {135, u"C:\\done.wav"_s},
        {168, u"N"_s},
        {173, u"n"_s},
        {297, u"c:\\alert.wav"_s},
        {345, u"red,255,0,0"_s},
        {354, u"blue,0,0,255"_s},
        {378, u"Y"_s},
        {381, u"Y"_s},
        {518, u"N"_s},
        {519, u"E:"_s},
        {563, u"y"_s},
        {565, u"N"_s},
    };
    for (const auto& [k, v] : values)
        t.program.setupLines.setLine(k, SheetLine(u"Prompt"_s, v));
    InterpretProgramSetup(t.program, noWindow);
    const ProgramSettings& s = t.settings();
    EXPECT_EQ(s.SystemDrive, u"E:"_s);
    EXPECT_EQ(s.SystemFolder, u"E:\\KORDEX\\SYSTEM\\"_s);
    EXPECT_EQ(s.LocalCopyFolder, u"E:\\KORDEX\\SYSTEM\\misc\\"_s);
    EXPECT_EQ(s.DataDrive, u"D:"_s);
    EXPECT_EQ(s.PrintControlOption, 12);
    EXPECT_EQ(s.PrinterFontName, u"Courier New"_s);
    EXPECT_EQ(s.PrinterFontSize, 11.5);
    EXPECT_FALSE(s.PrintoutRuling);
    EXPECT_TRUE(s.LibrarySaveDisabled);
    EXPECT_EQ(s.DoneSoundFile, u"C:\\done.wav"_s);
    EXPECT_FALSE(s.PreviewEnabled);
    EXPECT_FALSE(s.UnloadPreviewAfterPrint);
    // The alert path comes out in upper case, as do the colours below, while the done path keeps
    // the case it has in the sheet.
    EXPECT_EQ(s.AlertSoundFile, u"C:\\ALERT.WAV"_s);
    EXPECT_EQ(s.UserColours[0], u"RED,255,0,0"_s);
    EXPECT_EQ(s.UserColours[1], QString());
    EXPECT_EQ(s.UserColours[9], u"BLUE,0,0,255"_s);
    EXPECT_TRUE(s.UseLocalCopy);
    EXPECT_TRUE(s.CopyHandlingFlag);
    EXPECT_FALSE(s.SetupDatabaseActive);
    EXPECT_FALSE(s.BrowseForDataDrive);
    EXPECT_EQ(s.BrowseStartDrive, u"E:"_s);
    EXPECT_TRUE(s.BlackOnly);
    EXPECT_FALSE(s.HidePreviewWhilePrinting);
    // Values that were set stay as they are in the sheet.
    EXPECT_EQ(t.program.setupLines.value(33).trimmed(), u"Courier New"_s);
    EXPECT_EQ(t.program.setupLines.value(34).trimmed(), u"11.5"_s);
}

TEST(InterpretSetup, DefaultFontIsWrittenIntoTheSheet)
{
    TestProgram t;
    NoSearchWindow noWindow;
    // Seven zeros are read as size 0, for which the default 9.75 steps in. The text written back
    // has five characters with its leading blank, so the last two zeros and the unit remain from
    // the old value.
    t.program.setupLines.setLine(34, SheetLine(u"Font size"_s, u"0000000 pt"_s));
    InterpretProgramSetup(t.program, noWindow);
    EXPECT_EQ(t.settings().PrinterFontName, u"Courier"_s);
    EXPECT_EQ(t.settings().PrinterFontSize, 9.75);
    EXPECT_EQ(t.program.setupLines.value(33), u"Courier"_s.leftJustified(60, u' '));
    // Written over the value's first columns; what was there after them stays.
    EXPECT_EQ(t.program.setupLines.value(34), u" 9.7500 pt"_s.leftJustified(60, u' '));
    // The value starts at column 41, and writing it must not touch the 40 columns of the prompt.
    EXPECT_EQ(t.program.setupLines.line(34).left(40), u"Font size"_s.leftJustified(40, u' '));
}

// The question, with drives C, D and E; D holds \KORDEX\DATA\, E does not.
class DataDriveQuestion : public ::testing::Test {
protected:
    DataDriveQuestion()
    {
        drives.makeFolder(u"C:\\KORDEX\\DATA"_s);
        drives.makeFolder(u"D:\\KORDEX\\DATA"_s);
        drives.makeFolder(u"E:\\JOBS"_s);
        drives.writeFile(u"C:\\windows\\media\\tada.wav"_s, "done");
        drives.writeFile(u"C:\\windows\\media\\music~16.wav"_s, "alert");
        sheet().setLine(2, SheetLine(u"Data drive"_s, u"C:"_s));
        sheet().setLine(518, SheetLine(u"Browse for data drive"_s, u"Y"_s));
        sheet().setLine(519, SheetLine(u"Start drive"_s, u"D:"_s));
    }
    SetupLines& sheet() { return t.program.setupLines; }
    void run() { InterpretProgramSetup(t.program, window); }
    // Keeps only the file name after the last slash of the recorded path. If fewer sounds were
    // played, value(i) gives an empty string, so the comparison fails instead of reading past the
    // end.
    QString played(int i) const { return t.sound.played.value(i).section(u'/', -1); }
    const ScriptedDialogs::Shown& shown(size_t i) const { return t.dialogs.shown.at(i); }

    // Declared first, so the drives exist before the program is built and go away after it.
    TempDrives drives{u"CDE"_s};
    TestProgram t;
    ScriptedSearchWindow window;
};

TEST_F(DataDriveQuestion, NoKeepsTheUsualDrive)
{
    t.dialogs.answer(DialogAnswer::No);
    run();
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(shown(0).text, u"Browse for DATA DRIVE?"_s);
    EXPECT_EQ(shown(0).title, u"Browse for DATA DRIVE"_s);
    EXPECT_EQ(shown(0).buttons, DialogButtons::YesNo);
    EXPECT_EQ(shown(0).defaultAnswer, DialogAnswer::No);
    EXPECT_TRUE(window.requests.empty());
    EXPECT_EQ(t.settings().DataDrive, u"C:"_s);
    // A No sets this too. It marks that the question was put, not that a drive was chosen.
    EXPECT_TRUE(t.program.dataDriveChoice.Asked);
}

TEST_F(DataDriveQuestion, FolderOnAnotherDriveWithDataChangesTheDrive)
{
    t.dialogs.answer(DialogAnswer::Yes);
    // A pick in lower case: the drive taken from it becomes D:, while StartFolder keeps the text
    // as picked.
    window.answer(u"d:\\KORDEX"_s);
    run();

    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0].Caption, u"Browse for DATA DRIVE"_s);
    EXPECT_EQ(window.requests[0].Criteria, u"KORDEX"_s);
    EXPECT_EQ(window.requests[0].Drive, u"D:"_s);
    EXPECT_EQ(window.requests[0].Folder, u"D:\\KORDEX\\"_s);

    EXPECT_EQ(t.settings().DataDrive, u"D:"_s);
    EXPECT_TRUE(t.settings().UseLocalCopy);
    const DataDriveChoice& c = t.program.dataDriveChoice;
    EXPECT_TRUE(c.Changed);
    EXPECT_EQ(c.ChosenDrive, u"D:"_s);
    EXPECT_EQ(c.StartFolder, u"d:\\KORDEX"_s);
    EXPECT_EQ(played(0), u"tada.wav"_s);
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(shown(1).text, u"For the duration of this KORDEX session,\r\n\r\nthe DATA DRIVE is changed to D:"_s);
    EXPECT_EQ(shown(1).title, u"DATA DRIVE is D:"_s);
    EXPECT_EQ(shown(1).buttons, DialogButtons::Ok);
    // The sheet keeps the usual drive.
    EXPECT_EQ(sheet().value(2).trimmed(), u"C:"_s);
}

struct RefusedCase {
    const char* name;
    QString picked;
    // Begins with the drive if one was taken from the pick, and otherwise with just the blank.
    QString message;
};

TEST_F(DataDriveQuestion, RefusedPicksOfferToTryAgain)
{
    // A pick passes if its folder exists, its drive is not the usual one and that drive holds the
    // data folder. D:\NOWHERE is refused although D: has data, and no drive is taken from it, so
    // its message begins like the one after a cancel.
    const std::vector<RefusedCase> cases = {
        {"the usual drive", u"C:\\KORDEX"_s, u"C: is your usual DATA DRIVE"_s},
        {"no data folder", u"E:\\JOBS"_s, u"E: is an INVALID DATA DRIVE"_s},
        {"cancelled before any pick", QString(), u" is an INVALID DATA DRIVE"_s},
        {"a folder that does not exist", u"D:\\NOWHERE"_s, u" is an INVALID DATA DRIVE"_s},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The question is put once per program object, so each case needs its own, with the
        // fixture's sheet copied in and the drives shared. The Yes opens the search window, and
        // the No after it declines to try again.
        TestProgram fresh;
        ScriptedSearchWindow w;
        fresh.program.setupLines = sheet();
        fresh.dialogs.answer(DialogAnswer::Yes);
        fresh.dialogs.answer(DialogAnswer::No);
        w.answer(c.picked);
        InterpretProgramSetup(fresh.program, w);

        // The order counts: the question, the refusal with its offer, then the notice that the
        // usual drive is back.
        ASSERT_EQ(fresh.dialogs.shown.size(), 3u);
        const auto& tryAgain = fresh.dialogs.shown[1];
        EXPECT_EQ(tryAgain.text, c.message + u"\r\n\r\nTry Again?"_s);
        EXPECT_EQ(tryAgain.title, c.message);
        EXPECT_EQ(tryAgain.buttons, DialogButtons::YesNo);
        EXPECT_EQ(tryAgain.icon, DialogIcon::Critical);
        EXPECT_EQ(fresh.dialogs.shown[2].text, u"DATA DRIVE reverts to the usual drive, namely C:"_s);
        EXPECT_EQ(fresh.dialogs.shown[2].title, u"DATA DRIVE is C:"_s);
        EXPECT_EQ(fresh.sound.played.value(0).section(u'/', -1), u"music~16.wav"_s);
        EXPECT_EQ(fresh.settings().DataDrive, u"C:"_s);
        EXPECT_FALSE(fresh.program.dataDriveChoice.Changed);
        EXPECT_FALSE(fresh.settings().UseLocalCopy);
    }
}

TEST_F(DataDriveQuestion, TryAgainStartsOverAndCanSucceed)
{
    t.dialogs.answer(DialogAnswer::Yes);
    t.dialogs.answer(DialogAnswer::Yes);
    window.answer(u"E:\\JOBS"_s);
    // The root of D: is enough. The data folder is looked for on the drive, not in the folder that
    // was picked.
    window.answer(u"D:\\"_s);
    run();
    ASSERT_EQ(window.requests.size(), 2u);
    // The second search starts in the same folder as the first, not in the refused E:\JOBS.
    EXPECT_EQ(window.requests[1].Folder, u"D:\\KORDEX\\"_s);
    ASSERT_EQ(t.dialogs.shown.size(), 3u);
    EXPECT_EQ(shown(1).title, u"E: is an INVALID DATA DRIVE"_s);
    EXPECT_EQ(shown(2).title, u"DATA DRIVE is D:"_s);
    EXPECT_EQ(t.settings().DataDrive, u"D:"_s);
}

TEST_F(DataDriveQuestion, AskedOnlyOncePerRun)
{
    t.dialogs.answer(DialogAnswer::Yes);
    window.answer(u"D:\\KORDEX"_s);
    run();
    ASSERT_EQ(t.dialogs.shown.size(), 2u);

    // Read again in the same run: no question, and the choice holds.
    t.settings() = ProgramSettings();
    run();
    EXPECT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(t.settings().DataDrive, u"D:"_s);
    EXPECT_TRUE(t.settings().UseLocalCopy);
}

TEST_F(DataDriveQuestion, NotAskedUnlessTheSheetSaysSo)
{
    sheet().setLine(518, SheetLine(u"Browse for data drive"_s, u"yes"_s));
    run();
    EXPECT_TRUE(t.dialogs.shown.empty());
    EXPECT_FALSE(t.program.dataDriveChoice.Asked);
}

} // namespace
