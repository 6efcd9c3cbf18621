#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A temporary drives folder with drive C (and any others asked for), made the process's drives folder
// for the fixture's lifetime. Paths given to it are Windows path texts, as the program uses them.
class TempDrives {
public:
    explicit TempDrives(const QString& letters = QStringLiteral("C"));
    ~TempDrives();
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;

    QString root() const { return m_dir.path(); }
    void addDrive(QChar letter);
    QString host(const QString& windowsPath) const;

    void writeFile(const QString& windowsPath, const QByteArray& content);
    QByteArray readFile(const QString& windowsPath) const;
    bool exists(const QString& windowsPath) const;
    void makeFolder(const QString& windowsPath);
    void setModified(const QString& windowsPath, const QDateTime& when);
    QDateTime modified(const QString& windowsPath) const;
    // Changes the process's current folder for the fixture's lifetime.
    void enterFolder(const QString& windowsPath);

private:
    QTemporaryDir m_dir;
    QString m_previousDrives;
    QString m_previousCwd;
};
