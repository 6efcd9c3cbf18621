/*
 * Lets the user browse drives, folders and files in a modal window and search a folder tree for
 * files that match a pattern. A change of drive moves the folder list, which in turn moves the
 * file list, and the result is read from the file list when the window closes. A search walks the
 * tree by moving that same folder list, handling window events on entering each folder so that the
 * user can stop it. m_searching bars re-entry, SearchRunning carries a cancel, and m_searchEnded
 * marks an end by error, full list or closing.
 */
#include "windows/winseek.h"

#include "platform/hostpaths.h"
#include "util/codepage.h"
#include "widgets/modalrunner.h"
#include "widgets/screen.h"
#include "widgets/screenfonts.h"
#include "windows/winseeklists.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The window is 8115 by 4020 twips with its fixed dialog frame (3 pixels each side) and caption (19 pixels);
// Qt sizes the inside.
double innerWidth()
{
    // At 15 twips a pixel, the inside is 8115 - 90 = 8025 by 4020 - 375 = 3645 twips.
    return 8115 - Screen::toTwipsX(2 * 3);
}
double innerHeight()
{
    return 4020 - Screen::toTwipsY(2 * 3 + 19);
}
constexpr int kPanelHeight = 3000;

// The captions double as the buttons' state: cmdSearch_Click and cmdExit_Click compare them to
// choose what a press does, so a caption must be set from these constants.
const QString kSearchCaption = QStringLiteral("&Search");
const QString kResetCaption = QStringLiteral("&Reset");
const QString kOkayCaption = QStringLiteral("O&kay");
const QString kCancelCaption = QStringLiteral("Cancel");

QString canonicalOf(const QString& folder)
{
    // Resolves links, so that two ways to one folder compare equal; a folder that does not exist
    // gives an empty string.
    return QFileInfo(HostPaths::toHost(folder)).canonicalFilePath();
}

} // namespace

winseek::winseek(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("winseek"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Screen::toPixelsX(innerWidth()), Screen::toPixelsY(innerHeight()));
    QFont font(ScreenFontFamily(QStringLiteral("MS Sans Serif")));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    // The classic grey of a dialog: the system's button face.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, grey.color(QPalette::Button));
    setPalette(grey);
    setAutoFillBackground(true);

    const auto panel = [this](const char* name, const QString& accessible) {
        auto* w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(accessible);
        w->setAutoFillBackground(true);
        return w;
    };
    Picture1 = panel("Picture1", QStringLiteral("Browse"));
    Picture2 = panel("Picture2", QStringLiteral("Search results"));

    lblCriteria = new QLabel(QStringLiteral("Search &Criteria:"), Picture1);
    lblCriteria->setObjectName(QStringLiteral("lblCriteria"));
    Screen::place(lblCriteria, 120, 120, 2400, 240);
    txtSearchSpec = new QLineEdit(QStringLiteral("*.*"), Picture1);
    txtSearchSpec->setObjectName(QStringLiteral("txtSearchSpec"));
    txtSearchSpec->setAccessibleName(QStringLiteral("Search criteria"));
    Screen::place(txtSearchSpec, 120, 360, 3720, 315);
    lblCriteria->setBuddy(txtSearchSpec);
    drvList = new DriveList(Picture1);
    drvList->setObjectName(QStringLiteral("drvList"));
    drvList->setAccessibleName(QStringLiteral("Drive"));
    Screen::place(drvList, 120, 780, 3720, 315);
    dirList = new FolderList(Picture1);
    dirList->setObjectName(QStringLiteral("dirList"));
    dirList->setAccessibleName(QStringLiteral("Folders"));
    Screen::place(dirList, 120, 1200, 3720, 1740);
    filList = new FileList(Picture1);
    filList->setObjectName(QStringLiteral("filList"));
    filList->setAccessibleName(QStringLiteral("Files"));
    Screen::place(filList, 3960, 120, 3945, 2820);

    lblfound = new QLabel(QStringLiteral("&Files Found:"), Picture2);
    lblfound->setObjectName(QStringLiteral("lblfound"));
    Screen::place(lblfound, 120, 120, 1200, 240);
    lblCount = new QLabel(QStringLiteral("0"), Picture2);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    Screen::place(lblCount, 1380, 120, 1500, 240);
    lstFoundFiles = new QListWidget(Picture2);
    lstFoundFiles->setObjectName(QStringLiteral("lstFoundFiles"));
    lstFoundFiles->setAccessibleName(QStringLiteral("Files found"));
    Screen::place(lstFoundFiles, 120, 360, innerWidth() - 240, 2580);
    lblfound->setBuddy(lstFoundFiles);
    Picture2->hide();

    cmdSearch = new QPushButton(kSearchCaption, this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    Screen::place(cmdSearch, innerWidth() - 2 * 1215 - 240, 3120, 1215, 405);
    cmdSearch->setDefault(true);
    cmdExit = new QPushButton(kOkayCaption, this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    Screen::place(cmdExit, innerWidth() - 1215 - 120, 3120, 1215, 405);

    setTabOrder(txtSearchSpec, drvList);
    setTabOrder(drvList, dirList);
    setTabOrder(dirList, filList);
    setTabOrder(filList, cmdSearch);
    setTabOrder(cmdSearch, cmdExit);

    // Until the request says otherwise, the lists show the process's current drive and folder.
    const QString start = BrowsePaths::startFolder();
    // Set before the signals are connected, so the handlers do not run and the file list has to be
    // set by hand.
    drvList->setDrive(start);
    dirList->setPath(start);
    filList->setPath(dirList->path());

    connect(drvList, &QComboBox::currentIndexChanged, this, [this] { drvList_Change(); });
    connect(dirList, &FolderList::pathChanged, this, [this] { dirList_Change(); });
    connect(dirList, &FolderList::lostFocus, this, [this] { dirList_LostFocus(); });
    connect(txtSearchSpec, &QLineEdit::textChanged, this, [this] { txtSearchSpec_Change(); });
    txtSearchSpec->installEventFilter(this);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(lstFoundFiles, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { lstFoundFiles_DblClick(item->text()); });

    Form_Load();
    txtSearchSpec->setFocus();
}

void winseek::setFoundFilesLimit(int limit)
{
    m_foundLimit = std::max(1, limit);
}

void winseek::Form_Load()
{
    const QRect panelPlace = Screen::twipsRect(0, 0, innerWidth(), kPanelHeight);
    Picture1->setGeometry(panelPlace);
    Picture2->setGeometry(panelPlace);
}

void winseek::setRequest(const SearchRequest& request)
{
    // Each step that fails (a drive or folder that does not exist) is skipped.
    setWindowTitle(request.Caption);
    // These run through the change handlers. The folder comes last, because a change of drive
    // moves the folder list to that drive and would undo it.
    txtSearchSpec->setText(request.Criteria);
    drvList->setDrive(request.Drive);
    dirList->setPath(request.Folder);
}

void winseek::Form_Unload()
{
    m_result.SearchResultFile = filList->fileName();
    m_result.SearchResult = filList->path();
}

void winseek::done(int result)
{
    // Closed while a search runs: stop it, and close once it has returned.
    if (m_searching) {
        // Kept for cmdSearch_Click, which calls done again once the search has unwound. Setting
        // m_searchEnded as well keeps the folders on the way back from adding files or showing
        // messages.
        m_closeResult = result;
        SearchRunning = false;
        m_searchEnded = true;
        return;
    }
    Form_Unload();
    QDialog::done(result);
}

void winseek::drvList_Change()
{
    // A drive that cannot be opened puts the drive list back to the drive of the folder still
    // shown; the blocker stops that from calling this handler again.
    if (!dirList->setPath(drvList->drive())) {
        const QSignalBlocker blocker(drvList);
        drvList->setDrive(BrowsePaths::rootOf(dirList->path()));
    }
}

void winseek::dirList_Change()
{
    filList->setPath(dirList->path());
    const QString root = BrowsePaths::rootOf(dirList->path());
    // Letter case does not count as a change of drive. The blocker matters here, since
    // drvList_Change would move the folder list away from the folder just opened.
    if (UpperCase1252(root) != UpperCase1252(drvList->drive())) {
        const QSignalBlocker blocker(drvList);
        drvList->setDrive(root);
    }
}

void winseek::dirList_LostFocus()
{
    // A search moves the folder list itself, and opening the highlighted folder in the middle
    // would lead the walk astray.
    if (m_searching)
        return;
    const QString picked = dirList->highlighted();
    if (picked != dirList->path())
        dirList->setPath(picked);
}

void winseek::txtSearchSpec_Change()
{
    filList->setPattern(txtSearchSpec->text());
}

void winseek::txtSearchSpec_GotFocus(Qt::FocusReason reason)
{
    txtSearchSpec->selectAll();
    // A mouse press places the cursor after the focus arrives; select once it has.
    if (reason == Qt::MouseFocusReason)
        QMetaObject::invokeMethod(txtSearchSpec, &QLineEdit::selectAll, Qt::QueuedConnection);
}

bool winseek::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSearchSpec && event->type() == QEvent::FocusIn)
        txtSearchSpec_GotFocus(static_cast<QFocusEvent*>(event)->reason());
    return QDialog::eventFilter(watched, event);
}

void winseek::keyPressEvent(QKeyEvent* event)
{
    // Escape during a search cancels it, as the Cancel button does; otherwise it closes the window.
    if (m_searching && event->key() == Qt::Key_Escape) {
        // Returning without passing the key on keeps QDialog from closing the window.
        SearchRunning = false;
        return;
    }
    QDialog::keyPressEvent(event);
}

void winseek::cmdSearch_Click()
{
    // Only the buttons stay in reach during a search; a second search must not start inside the first.
    if (m_searching)
        return;
    if (cmdSearch->text() == kResetCaption) {
        reset();
        txtSearchSpec->setFocus();
        return;
    }
    // The first press opens the folder picked, the next one searches it.
    const QString picked = dirList->highlighted();
    if (picked != dirList->path()) {
        dirList->setPath(picked);
        return;
    }

    Picture2->move(0, 0);
    Picture2->show();
    Picture1->hide();
    cmdExit->setText(kCancelCaption);
    filList->setPattern(txtSearchSpec->text());
    m_searching = true;
    m_searchEnded = false;
    m_searched.clear();
    treeSearch(QString());
    m_searching = false;
    filList->setPath(dirList->path());
    cmdSearch->setText(kResetCaption);
    cmdSearch->setFocus();
    cmdExit->setText(kOkayCaption);

    // A close asked for during the search is carried out now. QDialog::Rejected is 0, so -1 stands
    // for no request, and m_searching must be false by now or done would put the close off again.
    if (m_closeResult >= 0) {
        const int result = m_closeResult;
        m_closeResult = -1;
        done(result);
    }
}

void winseek::cmdExit_Click()
{
    // Cancel only lowers the flag; treeSearch sees it when its processEvents call returns.
    if (cmdExit->text() == kOkayCaption)
        accept();
    else
        SearchRunning = false;
}

void winseek::lstFoundFiles_DblClick(const QString& foundFile)
{
    if (m_searching)
        return;
    // Back to browsing, in the found file's folder with the file picked, so that Okay returns it.
    const qsizetype slash = foundFile.lastIndexOf(u'\\');
    if (slash < 0)
        return;
    // For "C:\DATA\A.TXT" the slash at 7 gives the folder "C:\DATA\" and the name "A.TXT"; keeping
    // the slash makes a file in the root give "C:\" rather than "C:".
    const QString folder = foundFile.left(slash + 1);
    const QString name = foundFile.mid(slash + 1);
    // Has to come before the folder is opened, as reset moves the folder list to the start folder.
    reset();
    if (dirList->setPath(folder)) {
        filList->setPath(dirList->path());
        filList->selectFile(name);
    }
    dirList->setFocus();
}

void winseek::reset()
{
    lstFoundFiles->clear();
    m_foundCount = 0;
    lblCount->setText(QStringLiteral("0"));
    SearchRunning = false;
    Picture2->hide();
    Picture1->show();
    cmdSearch->setText(kSearchCaption);
    cmdExit->setText(kOkayCaption);
    dirList->setPath(BrowsePaths::startFolder());
    const QSignalBlocker blocker(drvList);
    drvList->setDrive(BrowsePaths::rootOf(dirList->path()));
}

// Searches the folder the list shows now, then goes back to returnTo, which is empty at the top of
// the walk. Subfolders are walked last to first and a folder's own files come after them: for A
// holding B and C, the order is C, B, A. Returns true only if the search was stopped on entry,
// before this folder was read.
bool winseek::treeSearch(const QString& returnTo)
{
    // The one place where window events run during a search, so that Cancel reaches it.
    SearchRunning = true;
    QCoreApplication::processEvents();
    if (!SearchRunning || m_searchEnded)
        return true;

    const QString folder = dirList->path();
    const QString here = canonicalOf(folder);
    // Recorded before descending, so that a link to this folder or to one above it is recognised
    // further down.
    if (!here.isEmpty())
        m_searched.insert(here);
    const QStringList subfolders = dirList->subfolders();
    // Testing SearchRunning before each step matters, because a further treeSearch would set it to
    // true again and lose the Cancel.
    for (qsizetype i = subfolders.size() - 1; i >= 0 && SearchRunning && !m_searchEnded; --i) {
        if (!openDuringSearch(folder))
            break;
        // A link back into the tree would lead round in circles.
        const QString sub = canonicalOf(subfolders[i]);
        if (!sub.isEmpty() && m_searched.contains(sub))
            continue;
        if (!openDuringSearch(subfolders[i]))
            break;
        if (treeSearch(folder))
            return false;
    }
    // After a Cancel below, the folder list may still show a deeper folder: list this folder's own files.
    if (!m_searchEnded && (dirList->path() == folder || openDuringSearch(folder)))
        addFoundFiles();
    // Once the search has ended, a folder that fails to open on the way back is ignored; otherwise
    // the failure is reported.
    if (!returnTo.isEmpty()) {
        if (m_searchEnded)
            dirList->setPath(returnTo);
        else
            openDuringSearch(returnTo);
    }
    return false;
}

bool winseek::openDuringSearch(const QString& folder)
{
    QString error;
    // A change of folder also moves the file list through dirList_Change, which addFoundFiles
    // relies on.
    if (dirList->setPath(folder, &error))
        return true;
    // Rather than end the program: say why, and keep what was found.
    endSearch(error + QStringLiteral("\r\n\r\nThe search ends here; the files found so far stay listed."),
        DialogIcon::Exclamation);
    return false;
}

void winseek::addFoundFiles()
{
    const QString folder = filList->path();
    for (const QString& name : filList->files()) {
        // Tested before adding: with a limit of 2, two files fill the list silently and a third
        // brings the message.
        if (m_foundCount >= m_foundLimit) {
            endSearch(QStringLiteral("You've filled the list box. Abandoning search..."), DialogIcon::None);
            return;
        }
        lstFoundFiles->addItem(BrowsePaths::join(folder, name));
        ++m_foundCount;
        lblCount->setText(QString::number(m_foundCount));
    }
}

void winseek::endSearch(const QString& message, DialogIcon icon)
{
    // Only the first reason is told; the flag is set before the message, so anything that runs
    // meanwhile sees the search as ended.
    if (m_searchEnded)
        return;
    m_searchEnded = true;
    m_dialogs.message(message, windowTitle(), DialogButtons::Ok, icon, DialogAnswer::Ok);
}

SearchResult WinseekOpener::open(const SearchRequest& request)
{
    // Each request gets a new window; done fills in the result, so it is read after the run.
    winseek window(m_dialogs, m_parent);
    window.setRequest(request);
    m_modal.run(window);
    return window.result();
}
