// The input is the data drive question: the start drive (setup line 519), the usual data drive (line 2),
// then the folders the user picks in the search window, one per try, each line UTF-8. The user asks to
// browse and tries again as long as picks are left. The data drive changes only to a drive that holds a
// \KORDEX\DATA\ folder, and the question ends.

#include "fuzzsupport.h"
#include "setup/interpretsetup.h"
#include "util/codepage.h"
#include "util/files.h"
#include "util/text.h"

#include <QStringList>

namespace {

class PickingWindow : public SearchWindowOpener {
public:
    explicit PickingWindow(QStringList picks)
        : m_picks(std::move(picks))
    {
    }
    SearchResult open(const SearchRequest&) override
    {
        FUZZ_CHECK(!m_picks.isEmpty());
        SearchResult result;
        result.SearchResult = m_picks.takeFirst();
        return result;
    }
    bool picksLeft() const { return !m_picks.isEmpty(); }

private:
    QStringList m_picks;
};

// Yes to browsing and to trying again while the user has picks left; OK to everything else.
class TryingDialogs : public RefusingDialogs {
public:
    explicit TryingDialogs(const PickingWindow& window)
        : m_window(window)
    {
    }
    using UserDialogs::message;
    DialogAnswer message(
        const QString& text, const QString& title, DialogButtons buttons, DialogIcon icon, DialogAnswer answer) override
    {
        const DialogAnswer refused = RefusingDialogs::message(text, title, buttons, icon, answer);
        if (buttons == DialogButtons::YesNo && m_window.picksLeft())
            return DialogAnswer::Yes;
        return refused;
    }

private:
    const PickingWindow& m_window;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzArea::get();
    QStringList lines
        = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(u'\n');
    if (lines.size() < 3 || lines.size() > 20)
        return 0;
    const QString startDrive = lines.takeFirst();
    const QString usual = lines.takeFirst();
    PickingWindow window(lines);

    FixedFuzzClock clock;
    TryingDialogs dialogs(window);
    SilentSoundPlayer sound;
    NoMousePointer pointer;
    Program program(clock, dialogs, sound, pointer);
    program.settings.FileRetryMillis = 1;
    program.setupLines.overwrite(2, 41, usual);
    program.setupLines.overwrite(518, 41, QStringLiteral("Y"));
    program.setupLines.overwrite(519, 41, startDrive);
    InterpretSetup(program.setupLines, program.settings, program.dataDriveChoice,
        {program.dialogs, program.sound, program.clock, window});
    const QString before = program.settings.DataDrive;

    const DataDriveChoice& choice = program.dataDriveChoice;
    FUZZ_CHECK(choice.Asked);
    FUZZ_CHECK(choice.ChosenDrive.size() <= 2 && choice.ChosenDrive == UpperCase1252(choice.ChosenDrive));
    if (choice.Changed) {
        FUZZ_CHECK(program.settings.DataDrive == choice.ChosenDrive);
        FUZZ_CHECK(FolderExists(choice.ChosenDrive + QStringLiteral("\\KORDEX\\DATA\\")));
    }
    // Asked once a run: a second interpretation keeps the drive without a question.
    const int shown = dialogs.shown;
    InterpretSetup(program.setupLines, program.settings, program.dataDriveChoice,
        {program.dialogs, program.sound, program.clock, window});
    FUZZ_CHECK(dialogs.shown == shown);
    FUZZ_CHECK(program.settings.DataDrive == before);
    FuzzArea::get().checkOutsideUntouched();
    return 0;
}
