/*
 * Runs the main window from start-up to close, holding no bend type data of its own: list, label
 * and grid are redrawn from the edit session. Form_Load takes the instance lock, reads the set-up,
 * loads the library and fills the controls, in that order. Picking an entry saves first, then
 * switches the session to the new code, then redraws the grid from the session's sheet. A save can
 * bring in changes from another workstation, so its outcome may refill the list and grid before
 * the pick goes on. Flags keep the steps from running into each other while a message box is open:
 * one for a click in progress, one for closing, one for writing back a damaged file.
 */
#include "windows/frmbendario.h"

#include "editor/firstinstallation.h"
#include "editor/librarycommands.h"
#include "editor/mainlayout.h"
#include "platform/hostpaths.h"
#include "setup/setupstore.h"
#include "state/program.h"
#include "util/files.h"
#include "util/pause.h"
#include "util/soundcue.h"
#include "util/text.h"
#include "widgets/screen.h"
#include "widgets/screenfonts.h"
#include "widgets/singleinstance.h"
#include "widgets/spreadgrid.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace {

const QString kBackupTitle = QStringLiteral("Bend Type File Backup");

// How long closing waits for a daily backup still being made before it asks whether to wait on.
constexpr int kBackupWaitAtCloseMillis = 10000;

// Words the notice for one code or several: the one code H51 with host PC2 gives "Bend Type H51
// was deleted on PC2 and is no longer in the library." An empty list would fall through to the
// plural wording with no code in it, so the caller tests for that first. The list is taken by
// value because the codes are changed here.
QString removedText(QStringList codes, const QString& otherHost)
{
    // A code can hold NULs; each becomes one blank, so the code keeps its length in the message.
    for (QString& code : codes)
        code.replace(QChar(u'\0'), QChar(u' '));
    if (codes.size() == 1)
        return QStringLiteral("Bend Type ") + codes[0] + QStringLiteral(" was deleted on ") + otherHost
            + QStringLiteral(" and is no longer in the library.");
    return QStringLiteral("Bend Types ") + codes.join(QStringLiteral(", ")) + QStringLiteral(" were deleted on ")
        + otherHost + QStringLiteral(" and are no longer in the library.");
}

} // namespace

// Only the controls are made here; the set-up and library wait for Form_Load, which can still
// refuse the start. The program, modal runner and search window opener are kept as references, so
// they must outlive the window.
frmBendario::frmBendario(Program& program, ModalRunner& modal, SearchWindowOpener& searchWindow, QWidget* parent)
    : QWidget(parent)
    , m_program(program)
    , m_modal(modal)
    , m_searchWindow(searchWindow)
    , m_session(program.settings)
{
    setObjectName(QStringLiteral("frmBendario"));
    setWindowTitle(QStringLiteral("KORDEX - BENDARIO Bend Type Library"));
    buildControls();
}

frmBendario::~frmBendario() = default;

void frmBendario::buildControls()
{
    // Sizing the window can lead to a resize event before the grid exists; layoutLowerPart returns
    // early in that case. Once vaSpread1 is made, nothing may resize the window until Text1 and
    // Label3 are made too, because the layout uses them without a test.
    Screen::place(this, 1560, 2130, 5820, 3525);

    List1 = new BendTypeList(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Bend types"));
    Screen::place(List1, 240, 120, 1095, 2010);

    Label1 = new QLabel(
        QStringLiteral("<  Click on a Bend Type to the left, or create a new Bend by clicking to the right >"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The caption itself begins with "<", which must not be taken for the start of markup.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Screen::place(Label1, 1560, 240, 5895, 495);

    Label2 = new QLabel(QStringLiteral("Currently Editing Bend Type : None"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // It shows a code as typed: "<B>" is a code, not markup.
    Label2->setTextFormat(Qt::PlainText);
    QFont labelFont(ScreenFontFamily(QStringLiteral("MS Sans Serif")));
    labelFont.setPointSizeF(13.5);
    Label2->setFont(labelFont);
    Screen::place(Label2, 1680, 1560, 6135, 495);

    vaSpread1 = new SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setAccessibleName(QStringLiteral("Bend type setup"));
    Screen::place(vaSpread1, 240, MainLayout::kGridTop, 10935, 4335);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Help"));
    Text1->setEnabled(false);
    QFont courier(ScreenFontFamily(QStringLiteral("Courier")));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(9.75);
    Text1->setFont(courier);
    // Disabled so that it takes no input, but drawn as readable text rather than greyed out.
    QPalette readable = Text1->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::WindowText})
        readable.setColor(QPalette::Disabled, role, readable.color(QPalette::Active, role));
    Text1->setPalette(readable);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With both scroll bars off, a line that does not fit cannot be reached. fitHelpText therefore
    // makes the box tall enough once the text is in.
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->document()->setDocumentMargin(1);
    Screen::place(Text1, 240, 7080, 11295, MainLayout::kText1Height);

    Label3 = new QLabel(QStringLiteral("Rev 5/1/10"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Screen::place(Label3, 10320, 8400, 1095, 255);

    // Each caption shows its access key (Alt and the underlined letter); the button's name is the caption.
    const auto button = [&](QPushButton*& b, const char* name, const QString& caption, qsizetype key, double top) {
        // `key` is the 0-based place of the access letter in the caption. Only the shown copy gets
        // the "&"; the accessible name stays the plain caption.
        QString shown = caption;
        shown.insert(key, u'&');
        b = new QPushButton(shown, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(caption);
        Screen::place(b, 7560, top, 3615, 375);
    };
    button(cmdCreateandeditnew, "cmdCreateandeditnew", QStringLiteral("Create a New Bend Type"), 0, 120);
    button(cmdImportandmergebendtypefile, "cmdImportandmergebendtypefile",
        QStringLiteral("Import and Merge Bend Type File"), 0, 600);
    button(cmdDeletebendtype, "cmdDeletebendtype", QStringLiteral("Delete a Bend Type"), 0, 1080);
    // Position 27 is the F of "Floppy", giving Alt+F. Position 0 would give Alt+C, which "Create a
    // New Bend Type" already has; two buttons with one access key would no longer be clicked by it
    // directly.
    button(cmdCopytofloppy, "cmdCopytofloppy", QStringLiteral("Copy the Bend Type File TO Floppy Disk"), 27, 1560);
    button(cmdPrintbendtype, "cmdPrintbendtype", QStringLiteral("Print Formulas for this Bend Type"), 0, 2040);

    connect(List1, &BendTypeList::Click, this, &frmBendario::List1_Click);
    connect(vaSpread1, &SpreadGrid::GotFocus, this, &frmBendario::vaSpread1_GotFocus);
    connect(vaSpread1, &SpreadGrid::Change, this, &frmBendario::vaSpread1_Change);
    connect(cmdCreateandeditnew, &QPushButton::clicked, this, &frmBendario::cmdCreateandeditnew_Click);
    connect(cmdDeletebendtype, &QPushButton::clicked, this, &frmBendario::cmdDeletebendtype_Click);
    connect(
        cmdImportandmergebendtypefile, &QPushButton::clicked, this, &frmBendario::cmdImportandmergebendtypefile_Click);
    connect(cmdCopytofloppy, &QPushButton::clicked, this, &frmBendario::cmdCopytofloppy_Click);
    connect(cmdPrintbendtype, &QPushButton::clicked, this, &frmBendario::cmdPrintbendtype_Click);

    connect(List1, &BendTypeList::GoToTyped, this, [this](const QString& typed) { goToBendType(typed); });
    // Fits slots without parameters only. goToBendType has one, and its default value is not part
    // of a member pointer's type, so Ctrl+F below is connected through a lambda.
    const auto shortcut = [this](const QKeySequence& keys, void (frmBendario::*slot)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &frmBendario::undoEdit);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &frmBendario::redoEdit);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &frmBendario::redoEdit);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, this,
        [this] { goToBendType(); });
    // The commands by the keys users expect; a button's own click, so that it does what a click does.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this), &QShortcut::activated, cmdCreateandeditnew,
        &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this), &QShortcut::activated, cmdPrintbendtype,
        &QPushButton::click);
    shortcut(QKeySequence(Qt::Key_F1), &frmBendario::showHelp);
}

void frmBendario::showHelp()
{
    // The help text ends with a line end, which trimming drops so that the box shows no empty last
    // line. The bare line feeds that Qt gives back then become the line ends the other messages
    // use.
    QString text = Text1->toPlainText().trimmed();
    text.replace(u'\n', kCrLf);
    m_program.dialogs.message(text, QStringLiteral("Bendario Help"));
}

void frmBendario::alert()
{
    PlayCue(Cue::Alert, m_program.settings.cueFiles(), m_program.sound);
}

void frmBendario::focusGrid()
{
    vaSpread1->setFocus();
}

// The two refusals, a running instance and a declined or failed first installation, come before
// the library is read. After that, a missing drive, an unreadable file or a lock that cannot be
// made is told to the user and the start goes on.
bool frmBendario::Form_Load(SingleInstance& instance)
{
    // The outcome is kept for the whole method: Running ends the start here, while CannotLock is
    // reported only at the end.
    const SingleInstance::Outcome locked = instance.lock();
    if (locked == SingleInstance::Outcome::Running) {
        alert();
        m_program.dialogs.message(
            QStringLiteral("First Click OK,") + kCrLf + kCrLf + QStringLiteral("Then find Bendario on your Taskbar"),
            QStringLiteral("Bendario is already running!"), DialogButtons::Ok, DialogIcon::Exclamation,
            DialogAnswer::Ok);
        return false;
    }

    // The question is put only when an installation is needed. It comes before the set-up is read
    // and the library loaded.
    if (FirstInstallation::Needed() && !firstInstallation())
        return false;

    // Must come before the library path, the load and the bend type folder below, which depend on
    // the settings.
    ReadSetup(m_program.setupLines, m_program.settings, m_program.dataDriveChoice,
        {m_program.dialogs, m_program.sound, m_program.clock, m_searchWindow});

    // The whole window, title bar included, on the screen less its panels.
    Screen::placeFrame(this, Screen::availableArea(this));
    // Qt holds back the resize event of a window not yet shown, so the lower controls are laid out
    // here rather than waiting for it.
    layoutLowerPart();
    setupgrid();

    const QString libraryPath = StandardLibraryPath(m_program.settings);
    LibraryEditSession::LoadOutcome loaded = m_session.load(m_program.clock);
    if (!loaded.driveThere) {
        alert();
        m_program.dialogs.message(QStringLiteral("The data drive ") + m_program.settings.DataDrive
                + (HostPaths::namesADrive(m_program.settings.DataDrive)
                        ? QStringLiteral(" does not exist or cannot be reached")
                        : QStringLiteral(" is an invalid drive: it names no drive letter or share"))
                + QStringLiteral(", so the bend type library ") + libraryPath + QStringLiteral(" was not read.") + kCrLf
                + kCrLf
                + QStringLiteral("Bendario starts with an empty library. Saving never writes over the bend types "
                                 "in that file: the bend types you make are merged with them."),
            QStringLiteral("Data Drive Not Found"), DialogButtons::Ok, DialogIcon::Exclamation, DialogAnswer::Ok);
    }
    // Tested apart from the missing drive above, so one start can show both boxes. A warning is
    // shown only when the library did load.
    if (!loaded.loaded) {
        alert();
        m_program.dialogs.message(loaded.error + kCrLf + kCrLf
                + QStringLiteral("The library is shown empty and will not be saved in this session, so that the "
                                 "file is not overwritten. Close Bendario, make the file readable and start again."),
            QStringLiteral("Bend Type File Not Read"), DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
    } else if (!loaded.warning.isEmpty()) {
        m_program.dialogs.message(
            loaded.warning, kBackupTitle, DialogButtons::Ok, DialogIcon::Exclamation, DialogAnswer::Ok);
    }
    // Comes after the load's own boxes. The call empties loaded.backup, so the outcome holds no
    // backup from here on.
    startBackup(loaded.backup, true);
    btlistregenerate();

    // Line ends as Qt draws them: a carriage return would show as a glyph of its own.
    Text1->setPlainText(
        QStringLiteral("The BENDARIO Bend Type Library holds all bend types which you have created.\n"
                       "You specify Hvy or Light bending and the bend dimension letters in this bend type, ex "
                       "BCD:\n"
                       "You give a formula for computing the tag length, ex A+B+G (none=A+B+C+D+E+F+G)\n"
                       "For this type, list all right triangles: ex CHK EHK; also, leg formulas, ex "
                       "O=B+D+F+2*K\n"
                       "For bend deducts, enter bends as an angle or formula, ex AB=90 BC=45  "
                       "CD=180-ARCTAN(K/H)\n"));
    Text1->setEnabled(false);
    // Measures the text, so it must follow setPlainText.
    fitHelpText();

    m_bendTypeFolder = m_program.settings.DataDrive + QStringLiteral("\\KORDEX\\DATA\\bendtype");
    MakeFolder(m_bendTypeFolder);
    if (locked == SingleInstance::Outcome::CannotLock) {
        // Saves stay safe without it, each under the library's own save lock; only a second start goes
        // unseen. Said once the window is loaded, so that the program runs on behind the box.
        alert();
        m_program.dialogs.message(instance.errorString() + kCrLf + kCrLf
                + QStringLiteral("Bendario runs all the same, and your saves are safe, but it cannot tell whether "
                                 "it is running already. Make the folder %1 writable, or set XDG_RUNTIME_DIR to a "
                                 "folder you can write to, so that it can.")
                      .arg(instance.folder()),
            QStringLiteral("Bendario Lock Not Made"), DialogButtons::Ok, DialogIcon::Exclamation, DialogAnswer::Ok);
    }
    return true;
}

// True only when the user says Yes and the drive is then made. Any other answer ends the start
// without a further box; a failure to make it is explained first.
bool frmBendario::firstInstallation()
{
    const DialogAnswer answer = m_program.dialogs.message(FirstInstallation::Question(),
        QString::fromUtf16(FirstInstallation::kTitle), DialogButtons::YesNo, DialogIcon::Question, DialogAnswer::Yes);
    if (answer != DialogAnswer::Yes)
        return false;
    QString error;
    if (FirstInstallation::Make(&error))
        return true;
    alert();
    m_program.dialogs.message(error + kCrLf + kCrLf
            + QStringLiteral("Drive C: was not made. Make the drives folder writable, or set KORDEX_DRIVES to a "
                             "folder you can write to, and start Bendario again."),
        QString::fromUtf16(FirstInstallation::kTitle), DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
    return false;
}

// Does nothing when no backup is due, so a caller can pass on what a load returned without testing
// it.
void frmBendario::startBackup(std::optional<LibraryBackup>& due, bool tell)
{
    if (!due)
        return;
    // Left empty when `tell` is false, so the worker is handed no way to report a failure. The
    // callback uses this window, which must still exist when it runs.
    BackgroundBackups::Failed failed;
    if (tell) {
        failed = [this](const QString& message) {
            // A library that was not read has its own message; the backup's would only add to it.
            if (!m_session.saveBlocked())
                m_program.dialogs.message(
                    message, kBackupTitle, DialogButtons::Ok, DialogIcon::Exclamation, DialogAnswer::Ok);
        };
    }
    m_backups.start(std::move(*due), std::move(failed));
    // Moving the value out leaves the optional still engaged. Without the reset, a second call
    // with it would start a backup from the moved-from value.
    due.reset();
}

// Waits in rounds of 10 seconds and asks after each round that runs out. A backup that needs 25
// seconds asks at 10 and, if Yes is clicked at once, again at 20, and is then done within the
// third round. No leaves the loop with the backup unfinished.
void frmBendario::finishBackups()
{
    m_program.pointer.setBusy(true);
    while (!m_backups.wait(kBackupWaitAtCloseMillis)) {
        // The backup can finish between the wait running out and this call. Nothing is pending
        // then, and there is nothing to ask.
        const QString backup = m_backups.pending();
        if (backup.isEmpty())
            break;
        // The busy pointer is off while the user has a question to answer, and is set again for
        // the next round.
        m_program.pointer.setBusy(false);
        const DialogAnswer answer = m_program.dialogs.message(QStringLiteral("The daily backup ") + backup
                + QStringLiteral(" is still being written.") + kCrLf + kCrLf + QStringLiteral("Yes: wait for it.")
                + kCrLf
                + QStringLiteral("No: close Bendario now. The backup file then keeps the backup it held before, "
                                 "unless this one is finished first."),
            kBackupTitle, DialogButtons::YesNo, DialogIcon::Exclamation, DialogAnswer::Yes);
        if (answer != DialogAnswer::Yes)
            break;
        m_program.pointer.setBusy(true);
    }
    m_program.pointer.setBusy(false);
}

void frmBendario::fitHelpText()
{
    // Every line of the help text shows, whatever the font's line height on this system: the box grows
    // beyond its design height when it must, and the grid gives up that room.
    QTextDocument* document = Text1->document();
    // Empty blocks are left out, since the text's closing line end makes one that would add a
    // blank line's height.
    double lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty())
            lines += document->documentLayout()->blockBoundingRect(block).height();
    }
    const int needed = qCeil(lines + 2 * document->documentMargin()) + 2 * Text1->frameWidth();
    // The box only grows here. The new height must be set before the layout runs, because the
    // layout reads it from the box.
    if (Text1->height() < needed) {
        Text1->resize(Text1->width(), needed);
        layoutLowerPart();
    }
}

void frmBendario::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLowerPart();
}

// Shares the window's height between grid, help text and Label3. The sums are done in twips and
// turned back into pixels. It starts from the help box's present height, so growth made by
// fitHelpText is kept at each later resize.
void frmBendario::layoutLowerPart()
{
    if (!vaSpread1)
        return;
    const double windowHeight = Screen::toTwipsY(height());
    const MainLayout::Lower lower = MainLayout::lowerLayout(windowHeight, Screen::toTwipsY(Text1->height()));
    QRect grid = vaSpread1->geometry();
    // A very low window could leave the grid a negative height; it stops at 0. The width below is
    // held in the same way: a window 800 wide with the grid at 16 gives 768, leaving 16 on the
    // right.
    grid.setHeight(qMax(Screen::toPixelsY(lower.gridHeight), 0));
    // The grid, and with it the value column, follows the window's width, with the list's margin on the right.
    grid.setWidth(qMax(width() - 2 * grid.left(), 0));
    vaSpread1->setGeometry(grid);
    Text1->move(Text1->x(), Screen::toPixelsY(lower.text1Top));
    Label3->move(Label3->x(), Screen::toPixelsY(lower.label3Top));
}

// Sets the grid's shape once, before a bend type is picked: column 1 holds the locked prompts,
// column 2 the input. btxtogrid later fills as many rows as are set here, so this must run first.
void frmBendario::setupgrid()
{
    QFont font(ScreenFontFamily(QStringLiteral("courier")));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(9.75);
    vaSpread1->setGridFont(font);
    vaSpread1->setMaxCols(2);
    vaSpread1->setMaxRows(EditingSheet::kLines);
    vaSpread1->setColumnWidthChars(1, 42);
    vaSpread1->setColumnWidthChars(2, 42);
    vaSpread1->setHeaderText(1, QStringLiteral("Bend Type Setup Prompt"));
    vaSpread1->setHeaderText(2, QStringLiteral("Bend Type Setup Input"));
    vaSpread1->setMaxEditLength(2, 40);
    vaSpread1->setFillColumn(2);
    for (int r = 1; r <= EditingSheet::kLines; ++r) {
        vaSpread1->setText(1, r, StripTrailingNuls(m_session.sheet().prompt(r)));
        vaSpread1->setText(2, r, StripTrailingNuls(m_session.sheet().value(r)));
        vaSpread1->setLocked(1, r, true);
    }
    // The column comes first here, as in setText: this is the input cell of the first row.
    vaSpread1->setActiveCell(2, 1);
}

// Refilling leaves the list with no selection and no current entry, so row numbers taken before
// this call no longer count. The check for formula errors is started again because the records may
// have changed with the codes.
void frmBendario::btlistregenerate()
{
    List1->setCodes(std::as_const(m_session).library());
    List1->update();
    checkListFindings();
}

// Acts on the list's selection, not on an argument, so goToBendType can select a row and then call
// it. While a pick is under way its message boxes can let further clicks through; the guard turns
// those away, so that one pick cannot start inside another.
void frmBendario::List1_Click()
{
    if (m_inListClick)
        return;
    // From here the code is passed on rather than the row, since the save inside pickEntry can
    // refill the list and shift the rows.
    m_inListClick = true;
    // The list allows one selection: the first selected entry is the only one.
    if (const int row = List1->selectedRow(); row >= 0)
        pickEntry(TrimAll(List1->entryText(row)));
    m_inListClick = false;
    // Comes after the guard is released. If still no bend type is being edited, the grid's focus
    // handler asks for one and sends the focus back to the list.
    focusGrid();
}

void frmBendario::pickEntry(const QString& code)
{
    if (m_session.isCurrent(code)) {
        m_program.dialogs.message(
            NulsAsBlanks(code) + QStringLiteral(" is the current Bend Type file!"), QStringLiteral("Bend Type File"));
        return;
    }
    // Must come before the pick, while the session still has the old bend type as current. The
    // result is not tested: after a failed save the changes stay in memory for the next try, and
    // the pick goes on.
    Saveandrefresh();
    // The file may no longer hold the bend type picked: another workstation deleted it, as the save said.
    if (m_session.removedByLastSave(code))
        return;
    // The session must change first, because newfile takes the label and the grid text from it.
    m_session.pick(code);
    newfile();
    m_program.dialogs.message(
        QStringLiteral("Now you can Edit Bend Type File: ") + NulsAsBlanks(code), QStringLiteral("Bend Type File"));
}

void frmBendario::goToBendType(const QString& typed)
{
    const QString title = QStringLiteral("Go to Bend Type");
    const QString code = LibraryCommands::NormalisedCode(
        m_program.dialogs.inputTyped(QStringLiteral("Enter the Bend Type to go to, example: H51"), title, typed));
    // An empty code means there is nothing to look for, so the focus just goes back to the list
    // without a message.
    if (code.isEmpty()) {
        List1->setFocus();
        return;
    }
    if (const int row = List1->rowOfCode(code); row >= 0) {
        List1->setCurrentRow(row);
        List1->scrollToRow(row);
        // Goes through the click handler, so the guard, the save and the messages are those of a
        // mouse click. Going to the bend type already being edited says that it is current.
        List1_Click();
        return;
    }
    m_program.dialogs.message(
        QStringLiteral("Bend Type ") + NulsAsBlanks(code) + QStringLiteral(" is not in the list."), title);
    List1->setFocus();
}

void frmBendario::newfile()
{
    Label2->setText(QStringLiteral("Currently Editing Custom Bend Type: ") + NulsAsBlanks(m_session.currentBendType()));
    btxtogrid();
    focusGrid();
}

// Redraws the grid from the session's sheet and changes nothing in the session. Call it after a
// change of the sheet that did not come from the grid.
void frmBendario::btxtogrid()
{
    m_program.pointer.setBusy(true);
    for (int i = 1; i <= vaSpread1->maxRows(); ++i) {
        vaSpread1->setText(1, i, LeftText(m_session.sheet().line(i), EditingSheet::kPartWidth));
        vaSpread1->setText(2, i, StripTrailingNuls(m_session.sheet().value(i)));
    }
    vaSpread1->setActiveCell(1, 1);
    m_program.pointer.setBusy(false);
    // Comes after the texts, so that the marks are set for the bend type now in the cells.
    showFindings();
}

// A blank current code means none has been picked. The focus then goes to the list, since the grid
// has nothing to edit.
void frmBendario::vaSpread1_GotFocus()
{
    if (!IsBlank(m_session.currentBendType()))
        return;
    m_program.dialogs.message(QStringLiteral("Please click on an existing Bend Type to edit, or ") + kCrLf
            + QStringLiteral("Click on Create a New Bend Type"),
        QStringLiteral("Please Choose a Bend Type"));
    List1->setFocus();
}

// Handles a save in fixed steps: show what the merge brought in, report lock notices, offer to
// write back what a damaged file lost, then report success or failure. False means the changes are
// still only in memory.
bool frmBendario::Saveandrefresh()
{
    // Called while the save is running, once it meets a conflict; the busy pointer goes off so
    // that the user can answer.
    const auto ask = [this](const MergeConflict& conflict, const QString& otherHost) {
        m_program.pointer.setBusy(false);
        return AskMergeConflict(m_program.dialogs, conflict, otherHost);
    };
    const LibraryEditSession::SaveOutcome saved = m_session.save(ask);
    // Done whether or not the save succeeded, because the merge may already have changed the
    // library in memory.
    if (saved.memoryChanged)
        takeMerged(saved);
    if (!saved.lockNotices.isEmpty())
        m_program.dialogs.message(saved.lockNotices.join(kCrLf) + u'.', QStringLiteral("Bend Type File"));
    // Offered only outside a write-back. If the repeated save again finds bend types lost,
    // m_writingBack is set, and the failure is reported below instead of asking once more.
    if (!saved.saved && !saved.lostInFile.isEmpty() && !m_writingBack) {
        m_program.pointer.setBusy(false);
        alert();
        if (m_program.dialogs.message(
                saved.error + kCrLf + kCrLf + QStringLiteral("Write them back into the file with your other changes?"),
                QStringLiteral("Bend Type File Damaged"), DialogButtons::YesNo, DialogIcon::Critical, DialogAnswer::No)
            == DialogAnswer::Yes) {
            // The consent must reach the session before the save is repeated.
            m_session.agreeToWriteBack();
            m_writingBack = true;
            const bool again = Saveandrefresh();
            // Cleared so that a later, separate save can ask again. The inner call has shown its
            // own messages, so its result is returned as it is.
            m_writingBack = false;
            return again;
        }
    }
    if (saved.saved) {
        Pause(0.5);
        m_program.pointer.setBusy(false);
        return true;
    }
    m_program.pointer.setBusy(false);
    // While closing, no box appears here: closeEvent shows the error kept below together with its
    // choices. Otherwise the user would see the same error twice.
    if (!m_closing) {
        alert();
        m_program.dialogs.message(saved.error + kCrLf + kCrLf
                + QStringLiteral("Your changes are kept; Bendario tries again at the next change of bend type "
                                 "and when it closes."),
            QStringLiteral("Bend Type File Not Saved"), DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
    }
    m_lastSaveError = saved.error;
    return false;
}

// Shows the error that the last failed Saveandrefresh kept, so it must follow one directly.
frmBendario::CloseChoice frmBendario::askAfterFailedCloseSave()
{
    alert();
    const DialogAnswer answer = m_program.dialogs.message(m_lastSaveError + kCrLf + kCrLf
            + QStringLiteral("Your changes to the bend types are not saved.") + kCrLf + kCrLf
            + QStringLiteral("Yes: try to save again.") + kCrLf
            + QStringLiteral("No: close Bendario without saving your changes.") + kCrLf
            + QStringLiteral("Cancel: keep Bendario open, so that you can mend the cause and close it later."),
        QStringLiteral("Bend Type File Not Saved"), DialogButtons::YesNoCancel, DialogIcon::Critical,
        DialogAnswer::Yes);
    switch (answer) {
    case DialogAnswer::Yes:
        return CloseChoice::Retry;
    case DialogAnswer::No:
        return CloseChoice::CloseWithoutSaving;
    // Whatever is neither Yes nor No keeps the window open, so that dismissing the box does not
    // lose changes.
    default:
        return CloseChoice::KeepOpen;
    }
}

// Leaves the session as it is: the label is reset and the grid redrawn from the sheet, so the
// session must have let go of the bend type before.
void frmBendario::leaveEditing()
{
    Label2->setText(QStringLiteral("Currently Editing Bend Type : None"));
    btxtogrid();
}

// Updates the window before it speaks, so that the notice of deletions appears over a list that no
// longer shows them.
void frmBendario::takeMerged(const LibraryEditSession::SaveOutcome& saved)
{
    btlistregenerate();
    // If the merge removed the bend type being edited, the window shows none. If it is still
    // there, its grid is redrawn, as the merge may have changed its record. With none picked, the
    // grid stays as it is.
    if (!saved.currentRemoved.isEmpty())
        leaveEditing();
    else if (!IsBlank(m_session.currentBendType()))
        btxtogrid();
    // Deletions taken from another save are never silent.
    if (!saved.removed.isEmpty())
        m_program.dialogs.message(removedText(saved.removed, saved.otherHost), QStringLiteral("Bend Type File"));
}

// Saves until it works, the user gives up or there is nothing to ask. If the first save fails, the
// user answers Yes and the second works, `choice` is still Retry; only KeepOpen stops the close,
// so the window closes.
void frmBendario::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    CloseChoice choice = CloseChoice::CloseWithoutSaving;
    while (!Saveandrefresh()) {
        // No question is put when saving is blocked for this session, as a retry could not help,
        // or when the library matches the file, as nothing would be lost. `choice` then still
        // allows the close.
        if (m_session.saveBlocked() || m_session.libraryAsOnFile())
            break;
        choice = askAfterFailedCloseSave();
        if (choice != CloseChoice::Retry)
            break;
    }
    // Must be cleared before the early return, or a window kept open would no longer report failed
    // saves.
    m_closing = false;
    if (choice == CloseChoice::KeepOpen) {
        event->ignore();
        return;
    }
    // Reached only when the window really closes, so a user who keeps it open does not wait for
    // the backups.
    finishBackups();
    event->accept();
}
