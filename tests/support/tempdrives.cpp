#include "tempdrives.h"

#include "platform/hostpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

TempDrives::TempDrives(const QString& letters)
    : m_previousDrives(HostPaths::drivesFolder())
    , m_previousCwd(QDir::currentPath())
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary drives folder");
    HostPaths::setDrivesFolder(m_dir.path());
    for (QChar c : letters)
        addDrive(c);
}

TempDrives::~TempDrives()
{
    QDir::setCurrent(m_previousCwd);
    HostPaths::setDrivesFolder(m_previousDrives);
}

void TempDrives::addDrive(QChar letter)
{
    QDir(m_dir.path()).mkpath(QString(letter.toLower()));
}

QString TempDrives::host(const QString& windowsPath) const
{
    return HostPaths::toHost(windowsPath);
}

void TempDrives::writeFile(const QString& windowsPath, const QByteArray& content)
{
    const QString path = host(windowsPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write fixture file " + path.toStdString());
}

QByteArray TempDrives::readFile(const QString& windowsPath) const
{
    QFile file(host(windowsPath));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool TempDrives::exists(const QString& windowsPath) const
{
    return QFileInfo::exists(host(windowsPath));
}

void TempDrives::makeFolder(const QString& windowsPath)
{
    QDir().mkpath(host(windowsPath));
}

void TempDrives::setModified(const QString& windowsPath, const QDateTime& when)
{
    QFile file(host(windowsPath));
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(when, QFileDevice::FileModificationTime))
        throw std::runtime_error("cannot set the date of " + file.fileName().toStdString());
}

QDateTime TempDrives::modified(const QString& windowsPath) const
{
    return QFileInfo(host(windowsPath)).lastModified();
}

void TempDrives::enterFolder(const QString& windowsPath)
{
    makeFolder(windowsPath);
    QDir::setCurrent(host(windowsPath));
}
