#include "editor/libraryeditsession.h"

#include "editor/builtincatalogue.h"
#include "library/librarymerge.h"
#include "state/programsettings.h"
#include "util/files.h"
#include "util/inparts.h"
#include "util/text.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Enough for a long session on one bend type; the oldest steps go first.
constexpr size_t kMostSteps = 1000;

QList<BendTypeRecord> recordsOf(const BendTypeLibrary& library, const QString& code)
{
    QList<BendTypeRecord> records;
    if (IsBlank(code))
        return records;
    for (const int i : library.recordsWithCode(code))
        records << library[i];
    return records;
}

} // namespace

LibraryEditSession::LibraryEditSession(const ProgramSettings& settings)
    : m_settings(settings)
{
    m_sheet.savearraytobtx(m_library, m_current);
    resetHistory();
}

QList<FormulaFinding> LibraryEditSession::currentFindings() const
{
    if (IsBlank(m_current))
        return {};
    const std::vector<int> records = m_library.recordsWithCode(m_current);
    if (records.empty())
        return {};
    return CheckRecordFormulas(m_library[records.back()]);
}

bool LibraryEditSession::isCurrent(const QString& code) const
{
    return SameText(code, m_current);
}

LibraryEditSession::LoadOutcome LibraryEditSession::load(const Clock& clock)
{
    LoadOutcome out;
    // A drive that is not there gives an empty library like a missing file, but the office's library may
    // well be on it: no save may then write over what this session never read.
    out.driveThere = FolderExists(m_settings.DataDrive);
    const bool fileThere = out.driveThere && FileExists(StandardLibraryPath(m_settings));
    // The prints are taken as the records are read; they give both the merge base and the digest.
    LibraryPrints prints;
    out.loaded
        = LoadBendTypeLibrary(m_library, QString(), m_settings, clock, &out.error, &out.warning, &out.backup, &prints);
    std::optional<LibraryPrints> loadedPrints;
    if (out.loaded) {
        loadedPrints = std::move(prints);
        m_libraryOnFile = DigestOf(*loadedPrints);
    } else {
        // Saving the empty library over a file that could not be read would lose it.
        m_saveBlocked = true;
    }
    if (fileThere && loadedPrints)
        m_shared.setBase(std::move(*loadedPrints));
    else if (fileThere)
        m_shared.setBase(m_library);
    else
        m_shared.setEmptyBase();
    resetHistory();
    return out;
}

LibraryEditSession::SaveOutcome LibraryEditSession::save(const SharedLibraryFile::Ask& ask)
{
    SaveOutcome out;
    m_lastRemoved.clear();
    if (m_saveBlocked) {
        out.error = QStringLiteral("The bend type library was not read at start-up, so it is not saved over the file.");
        return out;
    }
    const SharedSaveResult shared = m_shared.save(m_library, m_settings, ask);
    out.saved = shared.saved;
    out.error = shared.error;
    out.memoryChanged = shared.memoryChanged;
    out.otherHost = shared.otherHost;
    out.lostInFile = shared.lostInFile;
    out.lockNotices = shared.lockNotices;
    if (shared.memoryChanged) {
        out.removed = shared.removed;
        m_lastRemoved = shared.removed;
        m_lastOtherHost = shared.otherHost;
        if (!IsBlank(m_current)) {
            if (removedByLastSave(m_current)) {
                out.currentRemoved = m_current;
                leaveEditing();
            } else {
                // The sheet is stored whole into the record at the next edit: it must show the merged record.
                m_sheet.savearraytobtx(m_library, m_current);
                resetHistory();
            }
        }
    }
    if (out.saved)
        rememberLibraryAsOnFile();
    return out;
}

void LibraryEditSession::rememberLibraryAsOnFile()
{
    m_libraryOnFile = DigestOf(m_library);
}

bool LibraryEditSession::libraryAsOnFile() const
{
    return m_libraryOnFile && DigestOf(m_library) == *m_libraryOnFile;
}

bool LibraryEditSession::removedByLastSave(const QString& code) const
{
    return !IsBlank(code) && std::any_of(m_lastRemoved.cbegin(), m_lastRemoved.cend(), [&](const QString& removed) {
        return SameText(removed, code);
    });
}

void LibraryEditSession::pick(const QString& code)
{
    m_current = code;
    m_sheet.savearraytobtx(m_library, m_current);
    resetHistory();
}

void LibraryEditSession::leaveEditing()
{
    pick(QString());
}

LibraryEditSession::EntryOutcome LibraryEditSession::applyEntry(int line, const QString& entry)
{
    const LineEntry tidied = EnterOnLine(line, entry);
    EntryOutcome out;
    out.cell = tidied.cell;
    out.notices = tidied.notices;

    const QString value = TrimAll(tidied.cell);
    const std::optional<SheetLineField> f = SheetFieldForLine(line);
    const std::optional<SheetLineField> next = SheetFieldForLine(line + 1);
    // The tag length formula goes on into the next line's field when its own is full.
    if (f && f->field == BendField::LengthFormula && next && next->field == BendField::LengthFormula2
        && value.size() > f->storedWidth) {
        m_sheet.setValue(line, value.left(f->storedWidth));
        m_sheet.setValue(line + 1, value.mid(f->storedWidth));
        out.otherLinesChanged = true;
    } else {
        m_sheet.setValue(line, value);
    }
    m_sheet.savebtxtoarray(m_library, m_current);
    recordStep(line);
    return out;
}

LibraryEditSession::State LibraryEditSession::capture() const
{
    State state;
    state.lines.reserve(EditingSheet::kLines);
    for (int n = 1; n <= EditingSheet::kLines; ++n)
        state.lines << m_sheet.line(n);
    for (const int index : m_editedRecords)
        state.records << (index <= m_library.count() ? m_library[index] : BendTypeRecord());
    return state;
}

void LibraryEditSession::resetHistory()
{
    m_undo.clear();
    m_redo.clear();
    m_editedRecords.clear();
    if (!IsBlank(m_current)) {
        for (const int i : m_library.recordsWithCode(m_current))
            m_editedRecords << i;
    }
    m_state = capture();
}

void LibraryEditSession::recordStep(int line)
{
    State now = capture();
    Step step;
    step.line = line;
    for (qsizetype i = 0; i < now.lines.size() && i < m_state.lines.size(); ++i) {
        if (now.lines[i] != m_state.lines[i])
            step.lines.append({int(i) + 1, m_state.lines[i], now.lines[i]});
    }
    for (qsizetype i = 0; i < now.records.size() && i < m_state.records.size(); ++i) {
        if (!(now.records[i] == m_state.records[i]))
            step.records.append({m_editedRecords[i], m_state.records[i], now.records[i]});
    }
    m_state = std::move(now);
    if (step.lines.isEmpty() && step.records.isEmpty())
        return;
    m_undo.push_back(std::move(step));
    if (m_undo.size() > kMostSteps)
        m_undo.pop_front();
    m_redo.clear();
}

void LibraryEditSession::applyStep(const Step& step, bool forward)
{
    for (const Step::Line& l : step.lines) {
        const QString& text = forward ? l.after : l.before;
        m_sheet.writePrompt(l.line, text.left(EditingSheet::kPartWidth));
        m_sheet.writeValue(l.line, text.mid(EditingSheet::kPartWidth));
    }
    for (const Step::Record& r : step.records) {
        if (r.index <= m_library.count())
            m_library.replace(r.index, forward ? r.after : r.before);
    }
    m_state = capture();
}

std::optional<int> LibraryEditSession::takeStep(std::deque<Step>& from, std::deque<Step>& to, bool forward)
{
    if (from.empty())
        return std::nullopt;
    Step step = std::move(from.back());
    from.pop_back();
    applyStep(step, forward);
    const int line = step.line;
    to.push_back(std::move(step));
    return line;
}

std::optional<int> LibraryEditSession::undo()
{
    return takeStep(m_undo, m_redo, false);
}

std::optional<int> LibraryEditSession::redo()
{
    return takeStep(m_redo, m_undo, true);
}

LibraryEditSession::NewCode LibraryEditSession::checkNewCode(const QString& code) const
{
    // The existence check comes first: a built-in code that the library holds is simply there.
    if (isCurrent(code))
        return NewCode::Current;
    if (m_library.find(code) != 0)
        return NewCode::Exists;
    if (IsBuiltInBendType(code))
        return NewCode::BuiltIn;
    return NewCode::Free;
}

void LibraryEditSession::create(const QString& code)
{
    // A blank last record is reused as it stands; otherwise the library grows by an all-zero record.
    if (!IsBlank(std::as_const(m_library).last().typeName()))
        m_library.append(BendTypeRecord());
    m_library.setTypeName(m_library.count(), code);
    pick(code);
}

bool LibraryEditSession::remove(const QString& code)
{
    const int found = m_library.find(code);
    m_library.remove(found);
    resetHistory();
    return found != 0;
}

LibraryEditSession::ImportOutcome LibraryEditSession::import(
    const QString& path, const Clock& clock, const LibraryCommands::AskReplace& ask)
{
    ImportOutcome out;
    BendTypeLibrary merged;
    out.loaded = LoadBendTypeLibrary(merged, path, m_settings, clock, &out.error, nullptr, &out.backup);
    if (!out.loaded)
        return out;
    const QList<BendTypeRecord> before = recordsOf(m_library, m_current);
    out.counts = LibraryCommands::MergeBendTypes(m_library, merged, ask);
    // The records are taken as they are; the sheet must show a replaced bend type being edited, or its next
    // edit would write the former values back over the imported ones.
    if (!IsBlank(m_current) && recordsOf(m_library, m_current) != before) {
        out.currentReplaced = true;
        m_sheet.savearraytobtx(m_library, m_current);
    }
    resetHistory();
    return out;
}

LibraryEditSession::CopyOutcome LibraryEditSession::copyToFloppy(const QString& drive) const
{
    CopyOutcome out;
    const QString source = StandardLibraryPath(m_settings);
    out.target = LibraryCommands::FloppyTarget(drive, source);
    if (out.target.isEmpty()) {
        out.error = drive.isEmpty() ? QStringLiteral("No drive letter was given.")
                                    : drive + QStringLiteral(" is not a drive letter.");
        return out;
    }
    out.copied = CopyFileReplacing(source, out.target, &out.error);
    return out;
}
