#include "platform/hostpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

// The one process-wide value of the program, like the current folder itself.
QString g_drivesFolder;

bool isDriveLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Appends the components to base, matching each against the entries that exist there.
QString resolveComponents(QString base, const QStringList& components)
{
    bool exists = QFileInfo(base).isDir();
    for (const QString& component : components) {
        if (component.isEmpty())
            continue;
        QString chosen = component;
        if (exists && component != u"." && component != u"..") {
            QDir dir(base);
            const QStringList entries
                = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            if (!entries.contains(component)) {
                for (const QString& entry : entries) {
                    if (entry.compare(component, Qt::CaseInsensitive) == 0) {
                        chosen = entry;
                        break;
                    }
                }
            }
        }
        base = base.endsWith(u'/') ? base + chosen : base + u'/' + chosen;
        exists = exists && QFileInfo(base).isDir();
    }
    return base;
}

QStringList splitComponents(const QString& text)
{
    QString t = text;
    t.replace(u'\\', u'/');
    return t.split(u'/', Qt::SkipEmptyParts);
}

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

QString toHost(const QString& windowsPath)
{
    return windowsPath;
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

QString toHost(const QString& windowsPath)
{
    const QString& p = windowsPath;
    const QString drives = drivesFolder();

    // "\\server\share\rest"
    if (p.size() >= 2 && (p[0] == u'\\' || p[0] == u'/') && (p[1] == u'\\' || p[1] == u'/'))
        return resolveComponents(drives + QStringLiteral("/unc"), splitComponents(p.mid(2)));

    // "D:\rest" and the drive-relative "A:rest", both taken from the drive's root.
    if (p.size() >= 2 && p[1] == u':' && isDriveLetter(p[0])) {
        const QString root = drives + u'/' + p[0].toLower();
        return resolveComponents(root, splitComponents(p.mid(2)));
    }

    // "\rest" lies on the current drive.
    if (!p.isEmpty() && (p[0] == u'\\' || p[0] == u'/')) {
        const QString root = drives + u'/' + currentDrive().left(1).toLower();
        return resolveComponents(root, splitComponents(p));
    }

    // Relative to the process's current folder. When that folder is gone there is nothing to be relative
    // to: an empty path opens nothing, where the root folder would be written to.
    const QString cwd = QDir::currentPath();
    if (p.isEmpty() || cwd.isEmpty())
        return QString();
    return resolveComponents(cwd, splitComponents(p));
}

#endif

} // namespace HostPaths
