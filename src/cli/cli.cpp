#include "cli/cli.h"

#include "cli/libraryreader.h"
#include "platform/hostpaths.h"
#include "setup/interpretsetup.h"
#include "setup/setupstore.h"
#include "state/programsettings.h"
#include "state/setuplines.h"
#include "util/files.h"
#include "util/text.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <vector>

QString printable(const QString& text, bool keepPageBreaks)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (keepPageBreaks && u == u'\f')
            continue;
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            c = u'?';
    }
    return out;
}

QString CliPath::shown() const
{
    if (!suite || host == given)
        return printable(given);
    return printable(given) + QStringLiteral(" (") + printable(host) + u')';
}

CliPath ResolveCliPath(const QString& given)
{
    const bool driveLetter = given.size() >= 2 && given[1] == u':' && given[0].isLetter() && given[0].unicode() < 0x80;
    const bool suite = driveLetter || given.contains(u'\\');
    return {given, suite ? HostPaths::toHost(given) : given, suite};
}

CliPath InstalledLibraryPath()
{
    QString why;
    const std::optional<QString> drive = SetupFileDrive(kFileRetryMillis, &why);
    if (!drive)
        Fail(kExitUnreadable, printable(why));
    const CliPath sheetPath = ResolveCliPath(SetupFilePath(*drive, QStringLiteral("PARMS.TXT")));
    if (IsPipeOrDevice(sheetPath.host))
        Fail(kExitUnreadable,
            QStringLiteral("cannot read the setup sheet %1: %2").arg(sheetPath.shown(), PipeOrDeviceReason()));
    if (!QFileInfo(sheetPath.host).isFile())
        Fail(kExitUnreadable,
            QStringLiteral("no setup sheet %1, so this installation's library is not known; give the library file")
                .arg(sheetPath.shown()));
    QFile file(sheetPath.host);
    SetupLines lines;
    int lastUsed = 0;
    if (!file.open(QIODevice::ReadOnly) || !LoadSetupLines(file, lines, lastUsed, &why))
        Fail(kExitUnreadable,
            QStringLiteral("cannot read the setup sheet %1: %2")
                .arg(sheetPath.shown(), printable(why.isEmpty() ? file.errorString() : why)));
    ProgramSettings settings;
    settings.DataDrive = SetupRules::Drive(lines.value(2));
    return ResolveCliPath(StandardLibraryPath(settings));
}

void OpenLibraryFile(const CliPath& path, QFile& file)
{
    if (path.given == u"-") {
        if (!file.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered))
            Fail(kExitUnreadable, QStringLiteral("cannot read standard input: %1").arg(file.errorString()));
        return;
    }
    const QFileInfo fileInfo(path.host);
    if (!fileInfo.exists())
        Fail(kExitUnreadable, path.shown() + QStringLiteral(": no such file"));
    if (fileInfo.isDir())
        Fail(kExitUnreadable, path.shown() + QStringLiteral(": is a folder, not a library file"));
    if (IsPipeOrDevice(path.host))
        Fail(kExitUnreadable, QStringLiteral("cannot read %1: %2").arg(path.shown(), PipeOrDeviceReason()));
    file.setFileName(path.host);
    if (!file.open(QIODevice::ReadOnly))
        Fail(kExitUnreadable, QStringLiteral("cannot open %1: %2").arg(path.shown(), file.errorString()));
}

BendTypeRecords FindBendTypeRecords(const CliPath& path, const QString& code)
{
    LibraryReader reader(path, LibraryReader::Empty::BlankRecord);
    const std::optional<TypeNameKey> key = TypeNameKeyOfText(code);
    BendTypeRecords found;
    std::vector<std::pair<int, BendTypeRecord>> records;
    if (key)
        records = reader.recordsWithKey(*key);
    if (records.empty())
        Fail(kExitNotFound, QStringLiteral("%1 holds no bend type %2").arg(reader.shown(), printable(code)));
    found.first = records.front().first;
    found.records = BendTypeLibrary(static_cast<int>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        found.records[static_cast<int>(i) + 1] = records[i].second;
    return found;
}

QString CodeArgument(const QString& given)
{
    const QString code = TrimAll(given);
    if (IsBlank(code))
        Fail(kExitUsage, QStringLiteral("the bend type code is blank"));
    return code;
}
