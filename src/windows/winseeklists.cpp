#include "windows/winseeklists.h"

#include "platform/hostpaths.h"
#include "util/codepage.h"
#include "util/files.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QStyle>

namespace {

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The current folder as a drive path ("D:\WORK"), or empty when it lies on no drive: the host's own
// path of such a folder must never be glued to a drive letter.
QString currentFolderOnDrive()
{
    const QString current = HostPaths::currentFolder();
    if (current.size() < 2 || current[1] != u':' || !isLetter(current[0]))
        return QString();
    if (!HostPaths::existingDrives().contains(UpperCase1252(current.left(1))))
        return QString();
    return current;
}

// Every entry the user could see in Explorer: dot files are ordinary on hosts without a hidden attribute.
QDir::Filters visibleEntries(QDir::Filters kind)
{
#ifdef Q_OS_WIN
    return kind;
#else
    return kind | QDir::Hidden;
#endif
}

// "*" and "?" only: square brackets and the like are plain characters in Windows names.
bool globMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype star = -1;
    qsizetype mark = 0;
    while (n < name.size()) {
        if (p < pattern.size()
            && (pattern[p] == u'?' || UpperCase1252(QString(pattern[p])) == UpperCase1252(QString(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

QStringList components(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(u'\\', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << part;
    }
    return out;
}

QString assemble(const QString& root, const QStringList& parts)
{
    if (parts.isEmpty())
        return root.startsWith(u"\\\\") ? root : root + u'\\';
    return root + u'\\' + parts.join(u'\\');
}

} // namespace

namespace BrowsePaths {

QString fullFolder(const QString& path)
{
    QString p = path;
    p.replace(u'/', u'\\');
    if (p.isEmpty())
        return QString();
    if (p.startsWith(u"\\\\")) {
        const QStringList parts = p.mid(2).split(u'\\', Qt::SkipEmptyParts);
        if (parts.size() < 2)
            return QString();
        return assemble(QStringLiteral("\\\\") + parts[0] + u'\\' + parts[1], components(parts.mid(2).join(u'\\')));
    }
    QString root;
    QString rest;
    if (p.size() >= 2 && p[1] == u':' && isLetter(p[0])) {
        root = UpperCase1252(p.left(2));
        rest = p.mid(2);
        // "D:rest" goes on from that drive's current folder: the process's own when it lies there.
        const QString current = currentFolderOnDrive();
        if (!rest.startsWith(u'\\') && !current.isEmpty() && UpperCase1252(current.left(2)) == root)
            rest = current.mid(2) + u'\\' + rest;
    } else if (p.startsWith(u'\\')) {
        root = HostPaths::currentDrive();
        rest = p;
    } else {
        const QString current = currentFolderOnDrive();
        if (current.isEmpty())
            return QString();
        root = current.left(2);
        rest = current.mid(2) + u'\\' + p;
    }
    return assemble(root, components(rest));
}

QString startFolder()
{
    const QString current = currentFolderOnDrive();
    if (!current.isEmpty())
        return fullFolder(current);
    const QStringList drives = HostPaths::existingDrives();
    if (drives.isEmpty())
        return QString();
    return (drives.contains(QStringLiteral("C")) ? QStringLiteral("C") : drives.first()) + QStringLiteral(":\\");
}

QString rootOf(const QString& folder)
{
    if (folder.startsWith(u"\\\\")) {
        const QStringList parts = folder.mid(2).split(u'\\', Qt::SkipEmptyParts);
        return parts.size() < 2 ? QString() : QStringLiteral("\\\\") + parts[0] + u'\\' + parts[1];
    }
    return folder.left(2);
}

QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(u'\\') ? folder + name : folder + u'\\' + name;
}

bool matches(const QString& name, const QString& patterns)
{
    bool any = false;
    for (const QString& raw : patterns.split(u';')) {
        const QString pattern = raw.trimmed();
        if (pattern.isEmpty())
            continue;
        any = true;
        if (pattern == u"*.*" || globMatch(pattern, name))
            return true;
        // "NAME.*" also matches a name without an extension.
        if (pattern.endsWith(u".*") && !name.contains(u'.') && globMatch(QStringView(pattern).chopped(2), name))
            return true;
    }
    return !any;
}

} // namespace BrowsePaths

DriveList::DriveList(QWidget* parent)
    : QComboBox(parent)
{
    refreshDrives();
}

QString DriveList::drive() const
{
    return currentText();
}

void DriveList::refreshDrives()
{
    QStringList items;
    for (const QString& letter : HostPaths::existingDrives())
        items << letter + u':';
    QStringList shown;
    for (int i = 0; i < count(); ++i)
        shown << itemText(i);
    if (items == shown)
        return;
    const QString keep = currentText();
    const QSignalBlocker blocker(this);
    clear();
    addItems(items);
    setCurrentIndex(std::max(0, findText(keep)));
}

bool DriveList::setDrive(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !isLetter(t[0]) || (t.size() > 1 && t[1] != u':'))
        return false;
    refreshDrives();
    const int index = findText(UpperCase1252(t.left(1)) + u':');
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

FolderList::FolderList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { setPath(item->data(Qt::UserRole).toString()); });
}

bool FolderList::setPath(const QString& path, QString* error)
{
    const QString full = BrowsePaths::fullFolder(path);
    const QString host = HostPaths::toHost(full);
    const QFileInfo info(host);
    QString reason;
    if (full.isEmpty() || !info.isDir())
        reason = QStringLiteral("the folder does not exist");
    else if (!info.isReadable() || !info.isExecutable())
        reason = QStringLiteral("permission denied");
    if (!reason.isEmpty()) {
        if (error)
            *error = FileErrorText(QStringLiteral("open the folder"), full.isEmpty() ? path : full, reason);
        return false;
    }

    // The folder as the disk spells it.
    QString spelled = HostPaths::fromHost(host);
    if (UpperCase1252(BrowsePaths::rootOf(spelled)) != UpperCase1252(BrowsePaths::rootOf(full)))
        spelled = full;
    const bool changed = spelled != m_path;
    m_path = spelled;

    m_subfolders.clear();
    const QStringList names
        = QDir(host).entryList(visibleEntries(QDir::Dirs | QDir::NoDotAndDotDot), QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        m_subfolders << BrowsePaths::join(m_path, name);

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
    const QString root = BrowsePaths::rootOf(m_path);
    const QStringList parts = m_path.mid(root.size()).split(u'\\', Qt::SkipEmptyParts);
    QString walked = root;
    const auto add = [&](const QString& text, const QString& folder, int level, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, QString(level * 2, u' ') + text, this);
        item->setData(Qt::UserRole, folder);
        return item;
    };
    QListWidgetItem* openItem = add(root + u'\\', BrowsePaths::join(root, QString()), 0, open);
    for (int i = 0; i < parts.size(); ++i) {
        walked += u'\\' + parts[i];
        openItem = add(parts[i], walked, i + 1, open);
    }
    for (int i = 0; i < names.size(); ++i)
        add(names[i], m_subfolders[i], parts.size() + 1, closed);
    setCurrentItem(openItem);

    if (changed)
        emit pathChanged();
    return true;
}

QString FolderList::highlighted() const
{
    const QListWidgetItem* item = currentItem();
    return item ? item->data(Qt::UserRole).toString() : m_path;
}

void FolderList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // Another window coming to the front takes no focus from inside this one.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit lostFocus();
}

FileList::FileList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileList::setPath(const QString& folder)
{
    m_path = folder;
    refresh();
}

void FileList::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    refresh();
}

QString FileList::fileName() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

bool FileList::selectFile(const QString& name)
{
    const int row = static_cast<int>(m_files.indexOf(name));
    if (row < 0)
        return false;
    setCurrentRow(row);
    item(row)->setSelected(true);
    return true;
}

void FileList::refresh()
{
    m_files.clear();
    if (!m_path.isEmpty()) {
        const QStringList names
            = QDir(HostPaths::toHost(m_path)).entryList(visibleEntries(QDir::Files), QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            if (BrowsePaths::matches(name, m_pattern))
                m_files << name;
        }
    }
    clear();
    addItems(m_files);
}
