/*
 * Shows a text file in a modal dialog, one locked grid row to a line. ShowFileViewer builds the
 * window and hands it the settings, which makes Form_Load size the window, read the file and fill
 * the grid, and then runs it. The grid's layout depends on the row count, so m_rows and m_laidOut
 * are set only after a successful read; from then on resizeEvent refits the grid through fitGrid.
 * Activation and showing both lead to Form_Activate, which decides whether the exit button
 * appears.
 */
#include "windows/frmviewfilebig.h"

#include "print/fileviewerlayout.h"
#include "state/program.h"
#include "util/soundcue.h"
#include "widgets/modalrunner.h"
#include "widgets/screen.h"
#include "widgets/screenfonts.h"
#include "widgets/spreadgrid.h"

#include <QGuiApplication>
#include <QPushButton>

namespace {

// Places and sizes are in twips, the unit Screen::place takes; at 15 twips a pixel the grid is 769
// pixels wide and starts 16 pixels from the left.
constexpr double kGridLeft = 240;
constexpr double kGridTop = 120;
constexpr double kGridWidth = 11535;
constexpr double kGridHeight = 8295;
constexpr double kExitWidth = 1215;
constexpr double kExitHeight = 375;

} // namespace

frmViewfilebig::frmViewfilebig(UserDialogs& dialogs, SoundPlayer& sound, const CueFiles& cues, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_dialogs(dialogs)
    , m_sound(sound)
    , m_cues(cues)
{
    setObjectName(QStringLiteral("frmViewfilebig"));
    setWindowTitle(QStringLiteral("View File - Click on X to Exit"));

    zgrid = new SpreadGrid(this);
    zgrid->setObjectName(QStringLiteral("zgrid"));
    zgrid->setAccessibleName(QStringLiteral("File"));
    Screen::place(zgrid, kGridLeft, kGridTop, kGridWidth, kGridHeight);
    zgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zgrid->setWordWrap(false);
    zgrid->setTextElideMode(Qt::ElideNone);

    cmdExit = new QPushButton(QStringLiteral("EXIT"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAccessibleName(QStringLiteral("Exit"));
    Screen::place(cmdExit, 10440, 8520, kExitWidth, kExitHeight);
    cmdExit->hide();

    connect(cmdExit, &QPushButton::clicked, this, &frmViewfilebig::cmdExit_Click);
    connect(zgrid, &QTableWidget::cellClicked, this, &frmViewfilebig::zgrid_Click);
}

void frmViewfilebig::setSettings(const FileViewerSettings& settings)
{
    // Kept as a member because fitGrid and Form_Activate read the settings again after this call.
    m_settings = settings;
    Form_Load();
}

void frmViewfilebig::Form_Load()
{
    const FileViewerSettings& settings = m_settings;
    setWindowTitle(FileViewerCaption(settings));

    // Within the screen less its panels, frame and title bar included: a window that covers the screen
    // would have its title bar, and so its close box, off the screen.
    const QRect area = Screen::availableArea(this);
    FileViewerRect rect
        = FileViewerWindowRect(settings, Screen::toTwipsX(area.width()), Screen::toTwipsY(area.height()));
    // Holds rect by reference, so the second call below picks up the changed height; the
    // intersection keeps the frame inside the screen area.
    const auto placeWindow = [&] {
        const QRect frame(area.left() + Screen::toPixelsX(rect.left), area.top() + Screen::toPixelsY(rect.top),
            Screen::toPixelsX(rect.width), Screen::toPixelsY(rect.height));
        Screen::placeFrame(this, frame.intersected(area), true);
    };
    placeWindow();

    const FileViewerText text = ReadFileViewerText(settings.ViewFileName);
    if (text.status == FileViewerText::Status::Missing) {
        // m_laidOut is still false here, so the grid keeps the place the constructor gave it and
        // resizing leaves it alone.
        m_dialogs.message(text.problem, QGuiApplication::applicationDisplayName());
        return;
    }
    if (text.status != FileViewerText::Status::Read) {
        // The window still opens, empty; the user is told why rather than left to guess.
        PlayCue(Cue::Alert, m_cues, m_sound);
        m_dialogs.message(text.problem, QGuiApplication::applicationDisplayName(), DialogButtons::Ok,
            DialogIcon::Exclamation, DialogAnswer::Ok);
        return;
    }

    const int rows = static_cast<int>(text.lines.size());
    if (settings.ViewFitHeight) {
        // The height can follow the line count only now that the file is read, hence the second
        // placement.
        rect.height = FileViewerFitHeight(rows);
        placeWindow();
    }

    // m_rows comes before m_laidOut, as resizeEvent calls fitGrid, which needs the row count, once
    // the flag is set.
    m_rows = rows;
    m_laidOut = true;
    const FileViewerGridLayout layout = fitGrid();

    QFont courier(ScreenFontFamily(QStringLiteral("courier")));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(10);
    zgrid->setGridFont(courier);
    const int columns = static_cast<int>(layout.columns.size());
    zgrid->setMaxCols(columns);
    zgrid->setMaxRows(rows);
    // The grid counts columns and rows from 1, the layout and the lines from 0; a column without a
    // width or a length limit is left as the grid has it.
    for (int c = 1; c <= columns; ++c) {
        const FileViewerColumn& column = layout.columns[c - 1];
        if (column.widthChars)
            zgrid->setColumnWidthChars(c, *column.widthChars);
        if (column.maxLength)
            zgrid->setMaxEditLength(c, *column.maxLength);
    }

    for (int r = 1; r <= rows; ++r) {
        const QStringList cells = FileViewerCells(settings, text.lines[r - 1]);
        for (int c = 1; c <= columns; ++c) {
            // A line with fewer cells than columns gives empty text here, since value() returns an
            // empty string past the end.
            zgrid->setText(c, r, cells.value(c - 1));
            zgrid->setLocked(c, r, true);
        }
    }
}

FileViewerGridLayout frmViewfilebig::fitGrid()
{
    // By the client area as it now is: the window manager's frame takes its part of the window.
    const FileViewerGridLayout layout
        = LayOutFileViewerGrid(m_settings, Screen::toTwipsX(width()), Screen::toTwipsY(height()), m_rows);
    // Starts from the present geometry, so a left or width that the layout does not give, or a
    // negative size, leaves that part as it was.
    QRect grid = zgrid->geometry();
    if (layout.left)
        grid.moveLeft(Screen::toPixelsX(*layout.left));
    if (layout.width && *layout.width >= 0)
        grid.setWidth(Screen::toPixelsX(*layout.width));
    if (layout.height >= 0)
        grid.setHeight(Screen::toPixelsY(layout.height));
    zgrid->setGeometry(grid);
    return layout;
}

void frmViewfilebig::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_laidOut)
        fitGrid();
    if (!cmdExit->isHidden())
        cmdExit->move(width() - cmdExit->width() - Screen::toPixelsX(360), 0);
}

void frmViewfilebig::Form_Activate()
{
    // Runs on each activation as well as on showing, so coming back to the window restores the
    // caption "Press Enter" and the focus after a click in the grid.
    const bool enterToExit = m_settings.ViewEnterToExit;
    cmdExit->setVisible(enterToExit);
    if (!enterToExit)
        return;
    cmdExit->setText(QStringLiteral("Press Enter"));
    cmdExit->move(width() - cmdExit->width() - Screen::toPixelsX(360), 0);
    cmdExit->setDefault(true);
    cmdExit->setFocus();
}

bool frmViewfilebig::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(event);
}

void frmViewfilebig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Where no window manager activates the window, showing it is its activation.
    Form_Activate();
}

void frmViewfilebig::cmdExit_Click()
{
    accept();
}

void frmViewfilebig::zgrid_Click()
{
    if (!cmdExit->isHidden())
        cmdExit->setText(QStringLiteral("EXIT"));
}

void ShowFileViewer(Program& program, ModalRunner& modal, QWidget* parent)
{
    // The viewer lives on the stack until the modal run returns; the settings must go in before
    // the run, as they load the file.
    frmViewfilebig viewer(program.dialogs, program.sound, program.settings.cueFiles(), parent);
    viewer.setSettings(program.viewer);
    modal.run(viewer);
}
