#include "platform/hostpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>

#ifndef Q_OS_WIN
#include <dirent.h>
#endif

namespace {

// The one process-wide value of the program, like the current folder itself.
QString g_drivesFolder;

bool isDriveLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The entry of the folder `dir` that `component` names: the component itself when an entry is spelt so,
// else the first entry in the folder's sorted listing that differs from it in case alone, else the component.
QString matchEntry(const QString& dir, const QString& component)
{
#ifndef Q_OS_WIN
    // One unsorted pass with the system's reader settles the usual cases: an exact entry, or a single one
    // that differs in case. A sorted listing costs several times as much, and every file touched pays it
    // once for each folder on its path.
    if (DIR* folder = ::opendir(QFile::encodeName(dir).constData())) {
        QString variant;
        int variants = 0;
        bool exact = false;
        while (const dirent* entry = ::readdir(folder)) {
            const char* n = entry->d_name;
            if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
                continue;
            const QString name = QFile::decodeName(n);
            if (name == component) {
                exact = true;
                break;
            }
            if (name.compare(component, Qt::CaseInsensitive) == 0) {
                variant = name;
                ++variants;
            }
        }
        ::closedir(folder);
        if (exact || variants == 0)
            return component;
        if (variants == 1)
            return variant;
    }
#endif
    const QStringList entries
        = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!entries.contains(component)) {
        for (const QString& entry : entries) {
            if (entry.compare(component, Qt::CaseInsensitive) == 0)
                return entry;
        }
    }
    return component;
}

// Appends the components to base, matching each against the entries that exist there. The components are
// clean: no ".", no "..", none empty.
QString resolveComponents(QString base, const QStringList& components)
{
    bool exists = QFileInfo(base).isDir();
    for (const QString& component : components) {
        const QString chosen = exists ? matchEntry(base, component) : component;
        base = base.endsWith(u'/') ? base + chosen : base + u'/' + chosen;
        exists = exists && QFileInfo(base).isDir();
    }
    return base;
}

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

// The components below a root, as Windows resolves them on the text before any file is touched: "." goes,
// ".." takes the one before it and never goes above the root, a single trailing dot of a component goes,
// and the last component loses all its trailing dots and blanks unless the path ends in a separator.
QStringList cleanComponents(const QString& rest)
{
    QString t = rest;
    t.replace(u'\\', u'/');
    const bool endsInSeparator = t.endsWith(u'/');
    QStringList out;
    for (const QString& component : t.split(u'/', Qt::SkipEmptyParts)) {
        if (component == u".")
            continue;
        if (component == u"..") {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << component;
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        QString& c = out[i];
        if (i + 1 == out.size() && !endsInSeparator) {
            while (!c.isEmpty() && (c.endsWith(u'.') || c.endsWith(u' ')))
                c.chop(1);
        } else if (c.endsWith(u'.') && !(c.size() >= 2 && c[c.size() - 2] == u'.')) {
            c.chop(1);
        }
    }
    // A last component of dots and blanks alone names the folder it lies in.
    out.removeAll(QString());
    return out;
}

// A server or share name that the host would read as a way up or as no name at all.
bool isBadRootName(const QString& name)
{
    return name.isEmpty() || name == u"." || name == u"..";
}

#ifndef Q_OS_WIN
// A path of the current folder's drive or share when the process stands on one, else nothing.
QString currentFolderOnADrive()
{
    const QString current = HostPaths::currentFolder();
    if (current.size() >= 2 && current[1] == u':')
        return current;
    if (current.startsWith(QStringLiteral("\\\\")))
        return current;
    return QString();
}
#endif

} // namespace

namespace HostPaths {

QString drivesFolder()
{
    if (!g_drivesFolder.isEmpty())
        return g_drivesFolder;
    const QString fromEnv = qEnvironmentVariable("KORDEX_DRIVES");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(fromEnv).absolutePath());
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/kordex/drives"));
}

void setDrivesFolder(const QString& folder)
{
    g_drivesFolder = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

#ifdef Q_OS_WIN

QString toHost(const QString& windowsPath, QString*)
{
    return windowsPath;
}
bool namesADrive(const QString&)
{
    return true;
}
QString fromHost(const QString& hostPath)
{
    return QDir::toNativeSeparators(hostPath);
}
QStringList existingDrives()
{
    QStringList letters;
    for (const QFileInfo& drive : QDir::drives())
        letters << drive.absolutePath().left(1).toUpper();
    return letters;
}
QString currentDrive()
{
    return QDir::currentPath().left(2).toUpper();
}
QString currentFolder()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

#else

QStringList existingDrives()
{
    QStringList letters;
    QDir dir(drivesFolder());
    for (char c = 'a'; c <= 'z'; ++c) {
        const QString name(QChar::fromLatin1(c));
        if (QFileInfo(dir.filePath(name)).isDir())
            letters << name.toUpper();
    }
    return letters;
}

QString currentDrive()
{
    const QString cwd = QFileInfo(QDir::currentPath()).canonicalFilePath();
    const QString drives = drivesFolder();
    for (const QString& letter : existingDrives()) {
        const QString root = QFileInfo(drives + u'/' + letter.toLower()).canonicalFilePath();
        if (!root.isEmpty() && (cwd == root || cwd.startsWith(root + u'/')))
            return letter + u':';
    }
    return QStringLiteral("C:");
}

QString fromHost(const QString& hostPath)
{
    const QString path = QFileInfo(hostPath).absoluteFilePath();
    const QString canonical = QFileInfo(hostPath).canonicalFilePath();
    const QString drives = drivesFolder();
    for (const QString& letter : existingDrives()) {
        const QString rootLink = drives + u'/' + letter.toLower();
        const QString rootReal = QFileInfo(rootLink).canonicalFilePath();
        for (const QString& root : {rootLink, rootReal}) {
            for (const QString& p : {path, canonical}) {
                if (root.isEmpty() || p.isEmpty())
                    continue;
                if (p == root)
                    return letter + QStringLiteral(":\\");
                if (p.startsWith(root + u'/'))
                    return letter + u':' + QString(p.mid(root.size())).replace(u'/', u'\\');
            }
        }
    }
    const QString unc = drives + QStringLiteral("/unc/");
    if (path.startsWith(unc))
        return QStringLiteral("\\\\") + QString(path.mid(unc.size())).replace(u'/', u'\\');
    return hostPath;
}

QString currentFolder()
{
    return fromHost(QDir::currentPath());
}

QStringList realDriveRoots()
{
    const QString drives = drivesFolder();
    QStringList roots;
    const auto add = [&](const QString& path) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (!real.isEmpty() && !roots.contains(real))
            roots << real;
    };
    add(drives);
    const QDir top(drives);
    for (const QString& entry : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.size() == 1)
            add(top.filePath(entry));
    }
    const QDir unc(drives + QStringLiteral("/unc"));
    for (const QString& server : unc.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QDir shares(unc.filePath(server));
        for (const QString& share : shares.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            add(shares.filePath(share));
    }
    return roots;
}

bool isWithin(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/'));
}

namespace {

// Below a drive's own folder (itself often a link: that is how a share is mapped) no folder of the path may
// be a link that leads out of the drives. The last component is the caller's: a file that is a link is
// judged where it is written (WriteTarget).
QString guardedBelow(const QString& root, const QString& host, const QString& windowsPath, QString* refusal)
{
    const QString rootReal = QFileInfo(root).canonicalFilePath();
    if (rootReal.isEmpty() || host.size() <= root.size())
        return host;
    // The deepest folder of the path that exists, as it really lies.
    QString folder = QFileInfo(host).absolutePath();
    while (folder.size() > root.size() && !QFileInfo(folder).isDir())
        folder = QFileInfo(folder).absolutePath();
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || isWithin(real, rootReal))
        return host;
    const QStringList roots = realDriveRoots();
    if (std::any_of(roots.begin(), roots.end(), [&](const QString& r) { return isWithin(real, r); }))
        return host;
    if (refusal)
        *refusal = QStringLiteral("a folder on its way is a link to %1, which lies outside the drives folder %2")
                       .arg(real, HostPaths::drivesFolder());
    Q_UNUSED(windowsPath);
    return QString();
}

} // namespace

bool namesADrive(const QString& windowsPath)
{
    const QString& p = windowsPath;
    if (p.size() >= 2 && p[1] == u':' && isDriveLetter(p[0]))
        return true;
    if (!p.isEmpty() && isSeparator(p[0]))
        return true; // a share, or the root of the current drive
    return !currentFolderOnADrive().isEmpty();
}

QString toHost(const QString& windowsPath, QString* refusal)
{
    const QString& p = windowsPath;
    const QString drives = drivesFolder();

    // A NUL ends the name where the host reads it, which Windows refuses as an invalid name.
    if (p.contains(QChar(u'\0'))) {
        if (refusal)
            *refusal = QStringLiteral("it is not a valid path");
        return QString();
    }

    // "\\server\share\rest"; "\\?\" and "\\.\" name devices and raw paths, which are no files here.
    if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1])) {
        // Server and share make the root; the rest cannot climb over it.
        QString names[2];
        qsizetype i = 2;
        for (QString& name : names) {
            while (i < p.size() && isSeparator(p[i]))
                ++i;
            const qsizetype start = i;
            while (i < p.size() && !isSeparator(p[i]))
                ++i;
            name = p.mid(start, i - start);
        }
        if (isBadRootName(names[0]) || isBadRootName(names[1]) || names[0] == u"?") {
            if (refusal)
                *refusal = QStringLiteral("it is not a valid path");
            return QString();
        }
        const QString share = resolveComponents(drives + QStringLiteral("/unc"), QStringList{names[0], names[1]});
        return guardedBelow(share,
            resolveComponents(
                drives + QStringLiteral("/unc"), QStringList{names[0], names[1]} + cleanComponents(p.mid(i))),
            p, refusal);
    }

    // "D:\rest" and the drive-relative "A:rest", both taken from the drive's root.
    if (p.size() >= 2 && p[1] == u':' && isDriveLetter(p[0])) {
        const QString root = drives + u'/' + p[0].toLower();
        return guardedBelow(root, resolveComponents(root, cleanComponents(p.mid(2))), p, refusal);
    }

    // "\rest" lies on the current drive.
    if (!p.isEmpty() && isSeparator(p[0])) {
        const QString root = drives + u'/' + currentDrive().left(1).toLower();
        return guardedBelow(root, resolveComponents(root, cleanComponents(p)), p, refusal);
    }

    // Relative to the process's current folder. When that folder is gone there is nothing to be relative
    // to: an empty path opens nothing, where the root folder would be written to.
    const QString cwd = QDir::currentPath();
    if (p.isEmpty() || cwd.isEmpty()) {
        if (refusal)
            *refusal = QStringLiteral("it is not a valid path");
        return QString();
    }
    // On a drive or share the current folder's path goes in front, so ".." stops at that root.
    const QString onDrive = currentFolderOnADrive();
    if (!onDrive.isEmpty())
        return toHost(onDrive + u'\\' + p, refusal);
    // Elsewhere only a bare file name (the work file) lies in the current folder: a path of folders that
    // names no drive would make them in a host folder that is none of the suite's.
    if (std::any_of(p.begin(), p.end(), isSeparator)) {
        if (refusal)
            *refusal = QStringLiteral("it names no drive, and the current folder lies on none");
        return QString();
    }
    return resolveComponents(cwd, cleanComponents(p));
}

#endif

} // namespace HostPaths
