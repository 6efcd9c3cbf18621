#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

// The drive, folder and file lists of the search window. They work on Windows path texts ("C:\", "C:\A\B")
// and touch the disk only through the host path layer.

namespace BrowsePaths {

// The full form of a folder text: "C:\" for a drive root, "C:\A\B" below it, "\\server\share\A" on the
// network. A rooted text lies on the current drive, a relative one under the current folder, a bare drive
// ("D:") is that drive's root, or the current folder when it lies on that drive. Empty for an empty text.
QString fullFolder(const QString& path);
// The process's current folder where it lies on a drive that exists; otherwise (started from a folder
// outside the drives, as a desktop entry or a terminal does) the root of drive C:, or of the first drive
// that exists. Empty only when no drive exists.
QString startFolder();
// The folder text's drive ("C:"), or its "\\server\share" root.
QString rootOf(const QString& folder);
// A folder and a name joined by one backslash; a drive root ("C:\") already ends with it.
QString join(const QString& folder, const QString& name);
// Whether a file name matches a pattern list ("*.TXT;*.DAT"), as Windows matches: case ignored, "*.*"
// matching every name; an empty list matches every name.
bool matches(const QString& name, const QString& patterns);

} // namespace BrowsePaths

// The drive letters that exist, each shown as "C:".
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);
    QString drive() const;
    // Selects the drive of `text` ("d", "D:", "D:\X"); false when it names no drive that exists.
    bool setDrive(const QString& text);
    void refreshDrives();
};

// The open folder with its parents above it and its subfolders below. A click only highlights an entry;
// a double click opens it.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Opens a folder; false, with the reason, when it does not exist or cannot be read.
    bool setPath(const QString& path, QString* error = nullptr);
    // The highlighted entry's folder (the open folder when nothing else is highlighted).
    QString highlighted() const;
    QStringList subfolders() const { return m_subfolders; }

signals:
    void pathChanged();
    void lostFocus();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_path;
    QStringList m_subfolders;
};

// The files of one folder that match a pattern list, in name order.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& folder);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    // The selected file's name; empty when none is selected.
    QString fileName() const;
    // Selects the file of that name; false when the list does not show it.
    bool selectFile(const QString& name);
    QStringList files() const { return m_files; }

private:
    void refresh();

    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    QStringList m_files;
};
