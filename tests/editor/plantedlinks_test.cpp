// A link planted at the name of each file the program replaces, leading to a file beside the drives folder:
// the writer refuses it with a message naming the file, and the file it leads to stays as it was.
#include "editor/librarycommands.h"
#include "fakes.h"
#include "library/bendtypelibrary.h"
#include "library/sharedlibrary.h"
#include "programroutines.h"
#include "setup/setupstore.h"
#include "state/searchwindowopener.h"
#include "tempdrives.h"
#include "util/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs each writer of the program against a link planted at its target and checks that it fails
// with a message and leaves no trace outside the drives. The table pairs a link's place with a
// lambda that seeds whatever files the writer needs, calls it and packs the result into an
// Outcome. The loop fixes the order: the victim is written and dated, the folders and the link are
// made, and only then does the lambda run. Cases share nothing, since drives, program and victim
// folder are made anew for each.
const QString kLibrary = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
const QString kSheet = QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMS.TXT");

QByteArray sheet()
{
    QByteArray bytes;
    for (int k = 1; k <= 3; ++k)
        bytes
            += QByteArray("Line ").append(QByteArray::number(k)).leftJustified(40, ' ') + (k == 1 ? "C:" : "") + "\r\n";
    return bytes;
}

// The loop wants ok to be false and said to contain "outside the drives folder", so a writer that
// fails for some other reason does not pass.
struct Outcome {
    bool ok;
    QString said; // the error or the warnings
};

struct LinkCase {
    const char* name;
    QString link; // where the link is planted
    // Runs with the link already in place, so it may seed other files but not the one at link.
    std::function<Outcome(TempDrives&, TestProgram&)> write;
    // What the link leads to, and must still hold after the write.
    QByteArray victim = "keep me";
};

// Answers every search at once with a default result, so that reading the setup never waits for a
// user.
class NoWindow : public SearchWindowOpener {
public:
    SearchResult open(const SearchRequest&) override { return {}; }
};

TEST(PlantedLinks, NoReplacedFileIsWrittenThroughALinkLeadingOutside)
{
    // Shared by two cases: the same write must be refused whether the link stands at the sheet or
    // at its backup.
    const auto writeSetup = [](TempDrives&, TestProgram& t) {
        t.program.setupLines.overwrite(1, 41, QStringLiteral("C:"));
        Outcome r;
        r.ok = WriteProgramSetup(t.program, &r.said);
        return r;
    };
    const LinkCase cases[] = {
        {"the library", kLibrary,
            [](TempDrives&, TestProgram& t) {
                BendTypeLibrary library;
                library.setTypeName(1, QStringLiteral("H51"));
                const SharedSaveResult saved = SharedLibraryFile().save(
                    library, t.settings(), [](const MergeConflict&, const QString&) { return MergeChoice::Mine; });
                return Outcome{saved.saved, saved.error};
            },
            // A whole library, which the save reads and merges before it comes to write.
            QByteArray(831, 'k')},
        {"the library's daily backup", QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.BAK"),
            [](TempDrives& d, TestProgram& t) {
                d.writeFile(kLibrary, QByteArray(831, 'x'));
                // Dated by the test clock, which is also the clock the load is given, so the
                // file's age does not depend on the day the test runs.
                d.setModified(kLibrary, t.clock.now().addDays(-3));
                BendTypeLibrary library;
                Outcome r;
                QString error;
                LoadBendTypeLibrary(library, QString(), t.settings(), t.clock, &error, &r.said);
                // A refused backup shows up as a warning, so success here means that nothing was
                // said; the load's own error is kept apart in error.
                r.ok = r.said.isEmpty();
                return r;
            }},
        {"a merge file's daily backup", QStringLiteral("A:\\BENDARIO.BAK"),
            [](TempDrives& d, TestProgram& t) {
                d.writeFile(QStringLiteral("A:\\BENDARIO.DAT"), QByteArray(831, 'x'));
                d.setModified(QStringLiteral("A:\\BENDARIO.DAT"), t.clock.now().addDays(-3));
                BendTypeLibrary library;
                Outcome r;
                QString error;
                LoadBendTypeLibrary(
                    library, QStringLiteral("A:\\BENDARIO.DAT"), t.settings(), t.clock, &error, &r.said);
                r.ok = r.said.isEmpty();
                return r;
            }},
        {"the local copy", QStringLiteral("C:\\KORDEX\\SYSTEM\\misc\\BENDARIO.DAT"),
            [](TempDrives& d, TestProgram& t) {
                d.writeFile(kLibrary, QByteArray(831, 'x'));
                ProgramSettings settings = t.settings();
                settings.UseLocalCopy = true;
                settings.LocalCopyFolder = QStringLiteral("C:\\KORDEX\\SYSTEM\\misc\\");
                QString local;
                QFile file;
                Outcome r;
                r.ok = OpenSharedForRead(settings.sharedRead(), local, kLibrary, file, &r.said);
                // Read where it lies, since no copy was made.
                EXPECT_EQ(QFileInfo(file.fileName()).fileName(), QStringLiteral("BENDARIO.DAT"));
                // The name alone proves little, as the local copy is called BENDARIO.DAT too. The
                // bytes decide: 831 times 'x' is the library, while "keep me" would be the victim
                // read through the link.
                EXPECT_EQ(file.readAll(), QByteArray(831, 'x'));
                r.ok = false;
                // Tries the copy directly, at the path the open put into local.
                CopyFileReplacing(kLibrary, local, &r.said);
                return r;
            }},
        {"the setup sheet", kSheet, writeSetup},
        {"PARMS.BAK", QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMS.BAK"), writeSetup},
        {"PARMS.quf", QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMS.quf"),
            [](TempDrives& d, TestProgram& t) {
                d.writeFile(kSheet, sheet());
                d.writeFile(QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMS.que"), sheet());
                NoWindow window;
                const SetupReadOutcome outcome = ReadProgramSetup(t.program, window);
                // The queue stays for the next start, since its copy could not be kept.
                EXPECT_TRUE(d.exists(QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMS.que")));
                return Outcome{outcome.problems.isEmpty(), outcome.problems.join(u'\n')};
            }},
        {"the floppy copy", QStringLiteral("A:BENDARIO.DAT"),
            [](TempDrives& d, TestProgram&) {
                d.writeFile(kLibrary, QByteArray(831, 'x'));
                Outcome r;
                // The target FloppyTarget builds must be the same host file as the planted
                // A:BENDARIO.DAT, or the copy would miss the link.
                r.ok = CopyFileReplacing(
                    kLibrary, LibraryCommands::FloppyTarget(QStringLiteral("A"), kLibrary), &r.said);
                return r;
            }},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDrives drives(QStringLiteral("AC"));
        TestProgram t;
        QTemporaryDir outside;
        ASSERT_TRUE(outside.isValid());
        const QString victim = outside.path() + QStringLiteral("/victim");
        {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.victim);
            // Buffered bytes written after the date is set would bring the modification time back
            // to now.
            f.flush();
            // Old enough that a backup it stood for would be refreshed.
            f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime);
        }
        // Read back from the disk, so that a file system storing coarser times cannot upset the
        // later comparison.
        const QDateTime victimDate = QFileInfo(victim).lastModified();
        drives.makeFolder(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"));
        drives.makeFolder(QStringLiteral("C:\\KORDEX\\SYSTEM\\misc"));
        const QString host = drives.host(c.link);
        ASSERT_TRUE(QFile::link(victim, host)) << host.toStdString();

        const Outcome run = c.write(drives, t);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.said.contains(QStringLiteral("outside the drives folder"))) << run.said.toStdString();
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The bytes show a changed victim, the date a rewrite with equal bytes, and the listing,
        // hidden names included, a temporary file left beside it.
        EXPECT_EQ(f.readAll(), c.victim);
        EXPECT_EQ(QFileInfo(victim).lastModified(), victimDate);
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("victim")});
        // Fails if the writer swapped the link for a real file, which the checks on the victim
        // would not notice.
        EXPECT_TRUE(QFileInfo(host).isSymLink()) << "the link itself stays";
    }
}

} // namespace
