#include "windows/frmbendario.h"

#include "editor/librarycommands.h"
#include "editor/mainlayout.h"
#include "setup/setupstore.h"
#include "state/program.h"
#include "util/codepage.h"
#include "util/files.h"
#include "util/soundcue.h"
#include "util/text.h"
#include "widgets/screen.h"
#include "widgets/screenfonts.h"
#include "widgets/singleinstance.h"
#include "widgets/spreadgrid.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The stored text of an entry that differs from the text it shows (one holding NULs).
constexpr int kStoredRole = Qt::UserRole;

// The list's order for codes of three Windows-1252 bytes, as one number per code: the ranks of its
// characters' case foldings first, then the ranks of the characters themselves, so that comparing two
// numbers compares as listsBefore compares the decoded codes.
struct ByteRanks {
    std::array<std::uint8_t, 256> folded{};
    std::array<std::uint8_t, 256> exact{};
    // The byte of each exact rank: a code's bytes come back from its number.
    std::array<char, 256> byteOfExact{};
};

const ByteRanks& byteRanks()
{
    static const ByteRanks ranks = [] {
        ByteRanks r;
        std::array<char16_t, 256> chars{};
        std::array<char16_t, 256> folds{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            chars[b] = DecodeWindows1252(QByteArrayView(&byte, 1))[0].unicode();
            folds[b] = static_cast<char16_t>(QChar::toCaseFolded(char32_t(chars[b])));
        }
        std::array<char16_t, 256> sortedFolds = folds;
        std::sort(sortedFolds.begin(), sortedFolds.end());
        std::array<char16_t, 256> sortedChars = chars;
        std::sort(sortedChars.begin(), sortedChars.end());
        for (int b = 0; b < 256; ++b) {
            // Equal foldings share a rank; at most 256 distinct ones, so a rank fits a byte.
            const auto fold = std::lower_bound(sortedFolds.begin(), sortedFolds.end(), folds[b]);
            const auto rankOf = [&](auto it, const auto& all) {
                int rank = 0;
                for (auto p = all.begin(); p != it; ++p) {
                    if (p == all.begin() || *p != *(p - 1))
                        ++rank;
                }
                return rank;
            };
            r.folded[b] = static_cast<std::uint8_t>(rankOf(fold, sortedFolds));
            r.exact[b] = static_cast<std::uint8_t>(
                std::lower_bound(sortedChars.begin(), sortedChars.end(), chars[b]) - sortedChars.begin());
            r.byteOfExact[r.exact[b]] = static_cast<char>(b);
        }
        return r;
    }();
    return ranks;
}

// True when `shown` is the code of three bytes as the list shows it (no NULs among them).
bool shows(const QString& shown, const char* code)
{
    static const std::array<char16_t, 256> decoded = [] {
        std::array<char16_t, 256> d{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            d[b] = DecodeWindows1252(QByteArrayView(&byte, 1))[0].unicode();
        }
        return d;
    }();
    if (shown.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (shown[i].unicode() != decoded[static_cast<unsigned char>(code[i])])
            return false;
    }
    return true;
}

std::uint64_t orderKey(const char* code)
{
    const ByteRanks& r = byteRanks();
    std::uint64_t folded = 0;
    std::uint64_t exact = 0;
    for (int i = 0; i < 3; ++i) {
        const auto b = static_cast<unsigned char>(code[i]);
        folded = folded << 8 | r.folded[b];
        exact = exact << 8 | r.exact[b];
    }
    return folded << 24 | exact;
}

QString removedText(QString code, const QString& otherHost)
{
    code.replace(QChar(u'\0'), QChar(u' '));
    return QStringLiteral("Bend Type ") + code + QStringLiteral(" was deleted on ") + otherHost
        + QStringLiteral(" and is no longer in the library.");
}

} // namespace

BendTypeList::BendTypeList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every entry is one line of the list's font: the list need not measure 100,000 of them.
    setUniformItemSizes(true);
}

bool BendTypeList::listsBefore(const QString& a, const QString& b)
{
    const int byCase = a.compare(b, Qt::CaseInsensitive);
    return byCase != 0 ? byCase < 0 : a < b;
}

void BendTypeList::setCodes(const BendTypeLibrary& library)
{
    const int wanted = library.count();
    struct Entry {
        std::uint64_t key;
        int record;
    };
    std::vector<Entry> entries(static_cast<std::size_t>(wanted));
    for (int i = 0; i < wanted; ++i)
        entries[static_cast<std::size_t>(i)] = {orderKey(library[i + 1].bytes().data()), i + 1};
    // Equal keys are equal codes: their order does not show.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // A code's bytes from its number, so that filling in sorted order does not go back to the records.
    const auto bytesOf = [&](int row) {
        const ByteRanks& ranks = byteRanks();
        const std::uint64_t key = entries[static_cast<std::size_t>(row)].key;
        return std::array<char, 3>{
            ranks.byteOfExact[(key >> 16) & 0xFF], ranks.byteOfExact[(key >> 8) & 0xFF], ranks.byteOfExact[key & 0xFF]};
    };
    const auto codeOf = [&](int row) {
        const std::array<char, 3> bytes = bytesOf(row);
        return DecodeWindows1252(QByteArrayView(bytes.data(), 3));
    };
    const auto shownOf = [](QString code) { return code.replace(QChar(u'\0'), QChar(u' ')); };
    const auto storedOf = [](const QString& code) { return code.contains(QChar(u'\0')) ? QVariant(code) : QVariant(); };

    // As emptying the list would: nothing selected, no current entry, the top in view. The entries the
    // list has already take their new texts in place; the rest are added or taken away in one go each, so
    // that 100,000 entries are neither deleted nor made anew one at a time.
    selectionModel()->clear();
    if (count() > wanted)
        model()->removeRows(wanted, count() - wanted);
    const int kept = count();
    if (kept > 0) {
        {
            const QSignalBlocker quiet(model());
            for (int row = 0; row < kept; ++row) {
                QListWidgetItem* entry = item(row);
                const std::array<char, 3> raw = bytesOf(row);
                const char* bytes = raw.data();
                const bool nul = bytes[0] == 0 || bytes[1] == 0 || bytes[2] == 0;
                // An entry that shows the code already keeps its text: no new text made for it.
                if (!nul && !entry->data(kStoredRole).isValid() && shows(entry->text(), bytes))
                    continue;
                const QString code = codeOf(row);
                entry->setText(shownOf(code));
                // Only entries that hold NULs carry their stored text.
                if (const QVariant v = storedOf(code); v.isValid() || entry->data(kStoredRole).isValid())
                    entry->setData(kStoredRole, v);
            }
        }
        emit model()->dataChanged(model()->index(0, 0), model()->index(kept - 1, 0));
    }
    if (wanted > kept) {
        QStringList shown;
        shown.reserve(wanted - kept);
        std::vector<std::pair<int, QString>> withNuls;
        for (int row = kept; row < wanted; ++row) {
            const QString code = codeOf(row);
            shown << shownOf(code);
            if (code.contains(QChar(u'\0')))
                withNuls.emplace_back(row, code);
        }
        insertItems(kept, shown);
        for (const auto& [row, code] : withNuls)
            item(row)->setData(kStoredRole, code);
    }
    scrollToTop();
}

QString BendTypeList::entryText(int row) const
{
    const QListWidgetItem* entry = item(row);
    if (!entry)
        return QString();
    const QVariant stored = entry->data(kStoredRole);
    return stored.isValid() ? stored.toString() : entry->text();
}

void BendTypeList::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (itemAt(event->position().toPoint()))
        emit Click();
}

void BendTypeList::keyPressEvent(QKeyEvent* event)
{
    // Type-ahead finds only first letters; with many bend types a typed code is the way to one.
    const QString typed = event->text();
    const Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (typed.size() == 1 && typed[0].isLetterOrNumber() && !(event->modifiers() & commandKeys)) {
        event->accept();
        emit GoToTyped(UpperCase1252(typed));
        return;
    }
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0)
        emit Click();
}

frmBendario::frmBendario(Program& program, SearchWindowOpener& searchWindow, QWidget* parent)
    : QWidget(parent)
    , m_program(program)
    , m_searchWindow(searchWindow)
{
    setObjectName(QStringLiteral("frmBendario"));
    setWindowTitle(QStringLiteral("KORDEX - BENDARIO Bend Type Library"));
    buildControls();
}

frmBendario::~frmBendario() = default;

void frmBendario::buildControls()
{
    Screen::place(this, 1560, 2130, 5820, 3525);

    List1 = new BendTypeList(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Bend types"));
    Screen::place(List1, 240, 120, 1095, 2010);

    Label1 = new QLabel(
        QStringLiteral("<  Click on a Bend Type to the left, or create a new Bend by clicking to the right >"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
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
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->document()->setDocumentMargin(1);
    Screen::place(Text1, 240, 7080, 11295, MainLayout::kText1Height);

    Label3 = new QLabel(QStringLiteral("Rev 5/1/10"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Screen::place(Label3, 10320, 8400, 1095, 255);

    const auto button = [&](QPushButton*& b, const char* name, const QString& caption, double top) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(caption);
        Screen::place(b, 7560, top, 3615, 375);
    };
    button(cmdCreateandeditnew, "cmdCreateandeditnew", QStringLiteral("Create a New Bend Type"), 120);
    button(cmdImportandmergebendtypefile, "cmdImportandmergebendtypefile",
        QStringLiteral("Import and Merge Bend Type File"), 600);
    button(cmdDeletebendtype, "cmdDeletebendtype", QStringLiteral("Delete a Bend Type"), 1080);
    button(cmdCopytofloppy, "cmdCopytofloppy", QStringLiteral("Copy the Bend Type File TO Floppy Disk"), 1560);
    button(cmdPrintbendtype, "cmdPrintbendtype", QStringLiteral("Print Formulas for this Bend Type"), 2040);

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
    const auto shortcut = [this](const QKeySequence& keys, void (frmBendario::*slot)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &frmBendario::undoEdit);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &frmBendario::redoEdit);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &frmBendario::redoEdit);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, this,
        [this] { goToBendType(); });
}

void frmBendario::alert()
{
    PlayCue(Cue::Alert, m_program.settings.cueFiles(), m_program.sound);
}

void frmBendario::focusGrid()
{
    vaSpread1->setFocus();
}

bool frmBendario::Form_Load(SingleInstance& instance)
{
    const SingleInstance::Outcome locked = instance.lock();
    if (locked == SingleInstance::Outcome::Running) {
        alert();
        m_program.dialogs.message(
            QStringLiteral("First Click OK,") + kCrLf + kCrLf + QStringLiteral("Then find Bendario on your Taskbar"),
            QStringLiteral("Bendario is already running!"), DialogButtons::Ok, DialogIcon::Exclamation,
            DialogAnswer::Ok);
        return false;
    }

    ReadSetup(m_program, m_searchWindow);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QRect(QPoint(0, 0), screen->geometry().size()));
    savearraytobtx();
    layoutLowerPart();
    setupgrid();

    QString error;
    QString warning;
    const QString libraryPath = StandardLibraryPath(m_program.settings);
    // A drive that is not there gives an empty library like a missing file, but the office's library
    // may well be on it: say so, and let no save write over what this editor never read.
    const bool driveThere = FolderExists(m_program.settings.DataDrive);
    const bool fileThere = driveThere && FileExists(libraryPath);
    if (!driveThere) {
        alert();
        m_program.dialogs.message(QStringLiteral("The data drive ") + m_program.settings.DataDrive
                + QStringLiteral(" does not exist or cannot be reached, so the bend type library ") + libraryPath
                + QStringLiteral(" was not read.") + kCrLf + kCrLf
                + QStringLiteral("Bendario starts with an empty library. Saving never writes over the bend types "
                                 "in that file: the bend types you make are merged with them."),
            QStringLiteral("Data Drive Not Found"), DialogButtons::Ok, DialogIcon::Exclamation, DialogAnswer::Ok);
    }
    if (!LoadBendTypeLibrary(m_library, QString(), m_program.settings, m_program.clock, &error, &warning)) {
        // Saving the empty library over a file that could not be read would lose it.
        m_saveBlocked = true;
        alert();
        m_program.dialogs.message(error + kCrLf + kCrLf
                + QStringLiteral("The library is shown empty and will not be saved in this session, so that the "
                                 "file is not overwritten. Close Bendario, make the file readable and start again."),
            QStringLiteral("Bend Type File Not Read"), DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
    } else {
        rememberLibraryAsOnFile();
    }
    if (!m_saveBlocked && !warning.isEmpty()) {
        m_program.dialogs.message(warning, QStringLiteral("Bend Type File Backup"), DialogButtons::Ok,
            DialogIcon::Exclamation, DialogAnswer::Ok);
    }
    if (fileThere)
        m_shared.setBase(m_library);
    else
        m_shared.setEmptyBase();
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
    fitHelpText();

    m_bendTypeFolder = m_program.settings.DataDrive + QStringLiteral("\\KORDEX\\DATA\\bendtype");
    MakeFolder(m_bendTypeFolder);
    btlistregenerate();
    resetEditHistory();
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

void frmBendario::fitHelpText()
{
    // Every line of the help text shows, whatever the font's line height on this system: the box grows
    // beyond its design height when it must, and the grid gives up that room.
    QTextDocument* document = Text1->document();
    double lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty())
            lines += document->documentLayout()->blockBoundingRect(block).height();
    }
    const int needed = qCeil(lines + 2 * document->documentMargin()) + 2 * Text1->frameWidth();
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

void frmBendario::layoutLowerPart()
{
    if (!vaSpread1)
        return;
    const double windowHeight = Screen::toTwipsY(height());
    const MainLayout::Lower lower = MainLayout::lowerLayout(windowHeight, Screen::toTwipsY(Text1->height()));
    QRect grid = vaSpread1->geometry();
    grid.setHeight(qMax(Screen::toPixelsY(lower.gridHeight), 0));
    vaSpread1->setGeometry(grid);
    Text1->move(Text1->x(), Screen::toPixelsY(lower.text1Top));
    Label3->move(Label3->x(), Screen::toPixelsY(lower.label3Top));
}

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
    for (int r = 1; r <= EditingSheet::kLines; ++r) {
        vaSpread1->setText(1, r, StripTrailingNuls(m_sheet.prompt(r)));
        vaSpread1->setText(2, r, StripTrailingNuls(m_sheet.value(r)));
        vaSpread1->setLocked(1, r, true);
    }
    vaSpread1->setActiveCell(2, 1);
}

void frmBendario::btlistregenerate()
{
    List1->setCodes(std::as_const(m_library));
    List1->update();
}

void frmBendario::List1_Click()
{
    if (m_inListClick)
        return;
    m_inListClick = true;
    for (int row = 0; row < List1->count(); ++row) {
        if (!List1->item(row)->isSelected())
            continue;
        const QString code = TrimAll(List1->entryText(row));
        if (SameText(code, m_currentBendType)) {
            m_program.dialogs.message(NulsAsBlanks(code) + QStringLiteral(" is the current Bend Type file!"),
                QStringLiteral("Bend Type File"));
            break;
        }
        Saveandrefresh();
        // The file may no longer hold the bend type picked: another workstation deleted it.
        if (!IsBlank(code) && std::any_of(m_lastRemoved.cbegin(), m_lastRemoved.cend(), [&](const QString& removed) {
                return SameText(removed, code);
            })) {
            if (!SameText(code, m_currentBendType)) {
                m_program.dialogs.message(removedText(code, m_lastOtherHost), QStringLiteral("Bend Type File"));
            }
            break;
        }
        m_currentBendType = code;
        newfile();
        m_program.dialogs.message(
            QStringLiteral("Now you can Edit Bend Type File: ") + NulsAsBlanks(code), QStringLiteral("Bend Type File"));
        break;
    }
    m_inListClick = false;
    focusGrid();
}

void frmBendario::goToBendType(const QString& typed)
{
    const QString title = QStringLiteral("Go to Bend Type");
    const QString code = LibraryCommands::NormalisedCode(
        m_program.dialogs.inputTyped(QStringLiteral("Enter the Bend Type to go to, example: H51"), title, typed));
    if (code.isEmpty()) {
        List1->setFocus();
        return;
    }
    for (int row = 0; row < List1->count(); ++row) {
        if (!SameText(List1->entryText(row), code))
            continue;
        QListWidgetItem* entry = List1->item(row);
        List1->setCurrentItem(entry);
        entry->setSelected(true);
        List1->scrollToItem(entry);
        List1_Click();
        return;
    }
    m_program.dialogs.message(
        QStringLiteral("Bend Type ") + NulsAsBlanks(code) + QStringLiteral(" is not in the list."), title);
    List1->setFocus();
}

void frmBendario::newfile()
{
    Label2->setText(QStringLiteral("Currently Editing Custom Bend Type: ") + NulsAsBlanks(m_currentBendType));
    savearraytobtx();
    btxtogrid();
    resetEditHistory();
    focusGrid();
}

void frmBendario::savearraytobtx()
{
    m_sheet.savearraytobtx(m_library, m_currentBendType);
}

void frmBendario::btxtogrid()
{
    m_program.pointer.setBusy(true);
    for (int i = 1; i <= vaSpread1->maxRows(); ++i) {
        vaSpread1->setText(1, i, LeftText(m_sheet.line(i), EditingSheet::kPartWidth));
        vaSpread1->setText(2, i, StripTrailingNuls(m_sheet.value(i)));
    }
    vaSpread1->setActiveCell(1, 1);
    m_program.pointer.setBusy(false);
}

void frmBendario::vaSpread1_GotFocus()
{
    if (!IsBlank(m_currentBendType))
        return;
    m_program.dialogs.message(QStringLiteral("Please click on an existing Bend Type to edit, or ") + kCrLf
            + QStringLiteral("Click on Create a New Bend Type"),
        QStringLiteral("Please Choose a Bend Type"));
    List1->setFocus();
}

bool frmBendario::Saveandrefresh()
{
    QString error;
    bool saved = false;
    m_lastRemoved.clear();
    if (m_saveBlocked) {
        error = QStringLiteral("The bend type library was not read at start-up, so it is not saved over the file.");
    } else {
        SharedSaveResult shared;
        const auto ask = [this](const MergeConflict& conflict, const QString& otherHost) {
            m_program.pointer.setBusy(false);
            return AskMergeConflict(m_program.dialogs, conflict, otherHost);
        };
        saved = m_sheet.Saveandrefresh(
            [&](QString* why) {
                shared = m_shared.save(m_library, m_program.settings, ask);
                if (!shared.saved && why)
                    *why = shared.error;
                return shared.saved;
            },
            m_program, &error);
        if (shared.memoryChanged)
            takeMerged(shared);
    }
    if (saved) {
        rememberLibraryAsOnFile();
        return true;
    }
    m_program.pointer.setBusy(false);
    if (!m_closing) {
        alert();
        m_program.dialogs.message(error + kCrLf + kCrLf
                + QStringLiteral("Your changes are kept; Bendario tries again at the next change of bend type "
                                 "and when it closes."),
            QStringLiteral("Bend Type File Not Saved"), DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
    }
    m_lastSaveError = error;
    return false;
}

namespace {

// A 64-bit digest, fast enough to take at every save of a large library; a change that leaves it equal is
// as unlikely as two random 64-bit numbers being equal.
quint64 libraryDigest(const BendTypeLibrary& library)
{
    size_t hash = qHash(library.count());
    for (int i = 1; i <= library.count(); ++i) {
        const auto& bytes = library[i].bytes();
        hash = qHashBits(bytes.data(), bytes.size(), hash);
    }
    return quint64(hash);
}

} // namespace

void frmBendario::rememberLibraryAsOnFile()
{
    m_libraryOnFile = libraryDigest(m_library);
}

bool frmBendario::libraryAsOnFile() const
{
    return m_libraryOnFile && libraryDigest(m_library) == *m_libraryOnFile;
}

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
    default:
        return CloseChoice::KeepOpen;
    }
}

void frmBendario::leaveEditing()
{
    m_currentBendType.clear();
    Label2->setText(QStringLiteral("Currently Editing Bend Type : None"));
    savearraytobtx();
    btxtogrid();
}

void frmBendario::takeMerged(const SharedSaveResult& saved)
{
    m_lastRemoved = saved.removed;
    m_lastOtherHost = saved.otherHost;
    btlistregenerate();
    if (IsBlank(m_currentBendType))
        return;
    const bool currentRemoved = std::any_of(saved.removed.cbegin(), saved.removed.cend(),
        [&](const QString& removed) { return SameText(removed, m_currentBendType); });
    if (!currentRemoved) {
        // The sheet is stored whole into the record at the next edit: it must show the merged record.
        savearraytobtx();
        btxtogrid();
        return;
    }
    const QString code = m_currentBendType;
    leaveEditing();
    if (!m_closing)
        m_program.dialogs.message(removedText(code, saved.otherHost), QStringLiteral("Bend Type File"));
}

void frmBendario::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    CloseChoice choice = CloseChoice::CloseWithoutSaving;
    while (!Saveandrefresh()) {
        if (m_saveBlocked || libraryAsOnFile())
            break;
        choice = askAfterFailedCloseSave();
        if (choice != CloseChoice::Retry)
            break;
    }
    m_closing = false;
    if (choice == CloseChoice::KeepOpen)
        event->ignore();
    else
        event->accept();
}
