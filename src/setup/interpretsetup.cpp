#include "setup/interpretsetup.h"

#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "state/datadrivechoice.h"
#include "state/programsettings.h"
#include "state/searchwindowopener.h"
#include "state/setuplines.h"
#include "util/codepage.h"
#include "util/files.h"
#include "util/numeric.h"
#include "util/soundcue.h"
#include "util/text.h"

namespace SetupRules {

QString Text(const QString& value)
{
    return TrimAll(value);
}

QString UpperText(const QString& value)
{
    return UpperCase1252(Text(value));
}

bool YesFlag(const QString& value)
{
    return UpperText(value) == u"Y";
}

bool NotNoFlag(const QString& value)
{
    return UpperText(value) != u"N";
}

bool Keyword(const QString& value, const QString& keyword)
{
    return UpperText(value) == keyword;
}

double Number(const QString& value)
{
    return ValPrefix(value);
}

std::optional<qint16> Integer(const QString& value)
{
    const double rounded = RoundHalfEven(ValPrefix(value));
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

QString Drive(const QString& value, bool systemDrive)
{
    const QString t = Text(value);
    if (systemDrive && t.size() == 3 && t.startsWith(QStringLiteral("C:"), Qt::CaseInsensitive))
        return QStringLiteral("C:");
    if (t.isEmpty())
        return QStringLiteral("C:");
    if (t.size() == 1)
        return t + u':';
    if (t.size() == 2 && t[1] != u':')
        return t.left(1) + u':';
    return t;
}

} // namespace SetupRules

QString AskForDataDrive(const ProgramSettings& settings, DataDriveChoice& choice, const SetupEdge& edge)
{
    QString dataDrive = settings.DataDrive;
    if (choice.Asked)
        return choice.Changed ? choice.ChosenDrive : dataDrive;
    choice.Asked = true;
    if (edge.dialogs.message(QStringLiteral("Browse for DATA DRIVE?"), QStringLiteral("Browse for DATA DRIVE"),
            DialogButtons::YesNo, DialogIcon::None, DialogAnswer::No)
        != DialogAnswer::Yes)
        return dataDrive;

    for (;;) {
        choice.StartFolder = settings.BrowseStartDrive;
        SearchRequest request;
        request.Caption = QStringLiteral("Browse for DATA DRIVE");
        request.Criteria = QStringLiteral("KORDEX");
        request.Drive = choice.StartFolder.left(2);
        request.Folder = choice.StartFolder + QStringLiteral("\\KORDEX\\");
        const QString picked = edge.searchWindow.open(request).SearchResult;

        if (FolderExists(picked)) {
            choice.StartFolder = TrimAll(picked);
            choice.ChosenDrive = UpperCase1252(choice.StartFolder.left(2));
            if (!SameText(choice.ChosenDrive, dataDrive)
                && FolderExists(choice.ChosenDrive + QStringLiteral("\\KORDEX\\DATA\\"))) {
                dataDrive = choice.ChosenDrive;
                choice.Changed = true;
                PlayCue(Cue::Done, settings.cueFiles(), edge.sound);
                edge.dialogs.message(QStringLiteral("For the duration of this KORDEX session,\r\n\r\n"
                                                    "the DATA DRIVE is changed to ")
                        + dataDrive,
                    QStringLiteral("DATA DRIVE is ") + dataDrive);
                return dataDrive;
            }
        }

        PlayCue(Cue::Alert, settings.cueFiles(), edge.sound);
        const QString m = choice.ChosenDrive
            + (SameText(choice.ChosenDrive, dataDrive) ? QStringLiteral(" is your usual DATA DRIVE")
                                                       : QStringLiteral(" is an INVALID DATA DRIVE"));
        if (edge.dialogs.message(m + QStringLiteral("\r\n\r\nTry Again?"), m, DialogButtons::YesNo,
                DialogIcon::Critical, DialogAnswer::Yes)
            == DialogAnswer::Yes)
            continue;
        edge.dialogs.message(QStringLiteral("DATA DRIVE reverts to the usual drive, namely ") + dataDrive,
            QStringLiteral("DATA DRIVE is ") + dataDrive);
        return dataDrive;
    }
}

void InterpretSetup(SetupLines& lines, ProgramSettings& settings, DataDriveChoice& choice, const SetupEdge& edge)
{
    using namespace SetupRules;
    ProgramSettings& s = settings;
    const auto value = [&](int k) { return lines.value(k); };

    s.SystemDrive = Drive(value(1), true);
    s.DataDrive = Drive(value(2));
    s.BrowseForDataDrive = YesFlag(value(518));
    s.BrowseStartDrive = Text(value(519));

    if (s.BrowseForDataDrive)
        s.DataDrive = AskForDataDrive(s, choice, edge);

    s.SystemFolder = s.SystemDrive + QStringLiteral("\\KORDEX\\SYSTEM\\");
    s.LocalCopyFolder = s.SystemFolder + QStringLiteral("misc\\");

    // A number beyond 16 bits leaves the setting as it was.
    if (const std::optional<qint16> option = Integer(value(20)))
        s.PrintControlOption = *option;
    s.PrinterFontName = Text(value(33));
    s.PrinterFontSize = Number(value(34));
    s.PrintoutRuling = NotNoFlag(value(35));
    s.LibrarySaveDisabled = YesFlag(value(133));
    s.DoneSoundFile = Text(value(135));
    s.PreviewEnabled = NotNoFlag(value(168));
    s.UnloadPreviewAfterPrint = NotNoFlag(value(173));
    s.AlertSoundFile = UpperText(value(297));
    for (int i = 0; i < 10; ++i)
        s.UserColours[i] = UpperText(value(345 + i));
    s.UseLocalCopy = !UpperCase1252(s.DataDrive).startsWith(u'C') && NotNoFlag(value(378));
    s.CopyHandlingFlag = YesFlag(value(381));
    s.SetupDatabaseActive
        = Keyword(value(468), QStringLiteral("EDBUSING")) && !Keyword(value(469), QStringLiteral("XEDBONETIMECREATE"));
    s.BlackOnly = YesFlag(value(563));
    s.HidePreviewWhilePrinting = NotNoFlag(value(565));

    if (IsBlank(s.PrinterFontName)) {
        s.PrinterFontName = QStringLiteral("Courier");
        lines.overwrite(33, SetupLines::ValueColumn, s.PrinterFontName);
    }
    if (s.PrinterFontSize == 0) {
        s.PrinterFontSize = 9.75;
        lines.overwrite(34, SetupLines::ValueColumn, QStringLiteral(" 9.75"));
    }
}
