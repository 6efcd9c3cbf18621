// The input is the pointer file C:\KORDEX\SYSTEM\PARMSDRV.TXT. Start-up reads it, then the setup sheet
// on the drive it names, and writes the sheet back there: wherever the pointer points, no file beside the
// drives folder is read into the sheet or written.

#include "fuzzsupport.h"
#include "platform/hostpaths.h"
#include "setup/setupstore.h"
#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzArea& area = FuzzArea::get();
    const QString system = area.drives() + QStringLiteral("/c/KORDEX/SYSTEM/");
    // A sheet on C whose line 1 names drive C, so that it is written back.
    static const bool made = [&] {
        FuzzArea::write(
            system + QStringLiteral("PARMS.TXT"), QByteArray("System drive").leftJustified(40, ' ') + "C:\r\n");
        // The sheet that a pointer escaping the drives would reach.
        FuzzArea::write(area.drives() + QStringLiteral("/d/KORDEX/SYSTEM/PARMS.TXT"),
            QByteArray("Data drive").leftJustified(40, ' ') + "D:\r\n");
        return true;
    }();
    (void)made;
    FuzzArea::write(system + QStringLiteral("PARMSDRV.TXT"), FuzzBytes(data, size));

    QString error;
    const std::optional<QString> drive = SetupFileDrive(1, &error);
    if (drive) {
        const QString host = HostPaths::toHost(SetupFilePath(*drive, QStringLiteral("PARMS.TXT")));
        if (!host.isEmpty())
            FUZZ_CHECK(area.isWithinADrive(host));
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }

    FuzzProgram fuzz;
    ClosedSearchWindow searchWindow;
    Program& program = fuzz.program;
    const SetupReadOutcome outcome = ReadSetup(program.setupLines, program.settings, program.dataDriveChoice,
        {program.dialogs, program.sound, program.clock, searchWindow});
    FUZZ_CHECK(outcome.loaded || !outcome.problems.isEmpty());
    for (int k = 1; k <= SetupLines::Count; ++k)
        FUZZ_CHECK(fuzz.program.setupLines.line(k).size() == SetupLines::Width);
    area.checkOutsideUntouched();
    return 0;
}
