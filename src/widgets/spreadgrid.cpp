#include "widgets/spreadgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

class SpreadGridDelegate : public QStyledItemDelegate {
public:
    explicit SpreadGridDelegate(SpreadGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int max = m_grid->maxEditLength(index.column() + 1);
            if (max > 0)
                line->setMaxLength(max);
        }
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString before = index.data(Qt::EditRole).toString();
        QStyledItemDelegate::setModelData(editor, model, index);
        const QString after = index.data(Qt::EditRole).toString();
        if (before != after) {
            m_grid->m_pendingCol = index.column() + 1;
            m_grid->m_pendingRow = index.row() + 1;
        }
    }

private:
    SpreadGrid* m_grid;
};

SpreadGrid::SpreadGrid(QWidget* parent)
    : QTableWidget(parent)
{
    // Tab is for moving between the window's controls; the arrows move between cells.
    setTabKeyNavigation(false);
    setItemDelegate(new SpreadGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        // Only a move from another control of the same window counts: focus that comes back when a
        // message box closes is no arrival, or a handler that shows a box would be entered again and again.
        if (inside(now) && old && !inside(old) && old->window() == window())
            emit GotFocus();
    });
}

void SpreadGrid::setMaxRows(int rows)
{
    setRowCount(rows);
}

void SpreadGrid::setMaxCols(int cols)
{
    setColumnCount(cols);
    m_maxLength.resize(cols);
}

QTableWidgetItem* SpreadGrid::itemAt1(int col, int row, bool create)
{
    if (col < 1 || row < 1 || col > columnCount() || row > rowCount())
        return nullptr;
    QTableWidgetItem* it = item(row - 1, col - 1);
    if (!it && create) {
        it = new QTableWidgetItem;
        setItem(row - 1, col - 1, it);
    }
    return it;
}

QString SpreadGrid::text(int col, int row) const
{
    if (col < 1 || row < 1 || col > columnCount() || row > rowCount())
        return QString();
    const QTableWidgetItem* it = item(row - 1, col - 1);
    return it ? it->text() : QString();
}

void SpreadGrid::setText(int col, int row, const QString& text)
{
    if (QTableWidgetItem* it = itemAt1(col, row, true))
        it->setText(text);
}

void SpreadGrid::setHeaderText(int col, const QString& text)
{
    if (col < 1 || col > columnCount())
        return;
    QTableWidgetItem* header = horizontalHeaderItem(col - 1);
    if (!header) {
        header = new QTableWidgetItem;
        setHorizontalHeaderItem(col - 1, header);
    }
    header->setText(text);
}

void SpreadGrid::setColumnWidthChars(int col, double chars)
{
    if (col < 1 || col > columnCount())
        return;
    const QFontMetricsF metrics(font());
    // The cell's own margins come on top of the characters.
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 3);
    setColumnWidth(col - 1, qRound(chars * metrics.horizontalAdvance(u'0')) + padding);
}

void SpreadGrid::setFillColumn(int col)
{
    m_fillCol = col >= 1 && col <= columnCount() ? col : 0;
    m_fillMinWidth = m_fillCol ? columnWidth(m_fillCol - 1) : 0;
    fitFillColumn();
}

void SpreadGrid::fitFillColumn()
{
    if (m_fillCol < 1 || m_fillCol > columnCount())
        return;
    int others = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (c != m_fillCol - 1)
            others += columnWidth(c);
    }
    setColumnWidth(m_fillCol - 1, std::max(m_fillMinWidth, viewport()->width() - others));
}

void SpreadGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    fitFillColumn();
}

double SpreadGrid::columnWidthChars(int col) const
{
    if (col < 1 || col > columnCount())
        return 0;
    const QFontMetricsF metrics(font());
    return columnWidth(col - 1) / metrics.horizontalAdvance(u'0');
}

void SpreadGrid::setLocked(int col, int row, bool locked)
{
    if (QTableWidgetItem* it = itemAt1(col, row, true)) {
        Qt::ItemFlags flags = it->flags();
        it->setFlags(locked ? flags & ~Qt::ItemIsEditable : flags | Qt::ItemIsEditable);
    }
}

bool SpreadGrid::isLocked(int col, int row) const
{
    if (col < 1 || row < 1 || col > columnCount() || row > rowCount())
        return true;
    const QTableWidgetItem* it = item(row - 1, col - 1);
    return it && !(it->flags() & Qt::ItemIsEditable);
}

void SpreadGrid::setMaxEditLength(int col, int length)
{
    if (col >= 1 && col <= m_maxLength.size())
        m_maxLength[col - 1] = length;
}

int SpreadGrid::maxEditLength(int col) const
{
    return col >= 1 && col <= m_maxLength.size() ? m_maxLength[col - 1] : 0;
}

void SpreadGrid::setGridFont(const QFont& font)
{
    setFont(font);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
}

namespace {

constexpr int kMarkRole = Qt::UserRole + 1;

} // namespace

void SpreadGrid::setCellMark(int col, int row, CellMark mark, const QString& text)
{
    QTableWidgetItem* it = itemAt1(col, row, mark != CellMark::None);
    if (!it)
        return;
    const std::pair<int, int> cell{col, row};
    if (mark == CellMark::None) {
        for (int role : {kMarkRole, int(Qt::BackgroundRole), int(Qt::DecorationRole), int(Qt::ToolTipRole),
                 int(Qt::AccessibleDescriptionRole)})
            it->setData(role, QVariant());
        m_marked.removeAll(cell);
        return;
    }
    const bool error = mark == CellMark::Error;
    it->setData(kMarkRole, static_cast<int>(mark));
    it->setData(Qt::BackgroundRole, QBrush(error ? QColor(255, 214, 214) : QColor(255, 240, 190)));
    it->setData(Qt::DecorationRole,
        style()->standardIcon(error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning, nullptr, this));
    it->setData(Qt::ToolTipRole, text);
    it->setData(Qt::AccessibleDescriptionRole, text);
    if (!m_marked.contains(cell))
        m_marked.append(cell);
}

SpreadGrid::CellMark SpreadGrid::cellMark(int col, int row) const
{
    if (col < 1 || row < 1 || col > columnCount() || row > rowCount())
        return CellMark::None;
    const QTableWidgetItem* it = item(row - 1, col - 1);
    return it ? static_cast<CellMark>(it->data(kMarkRole).toInt()) : CellMark::None;
}

QString SpreadGrid::cellMarkText(int col, int row) const
{
    if (cellMark(col, row) == CellMark::None)
        return QString();
    return item(row - 1, col - 1)->data(Qt::ToolTipRole).toString();
}

void SpreadGrid::clearCellMarks()
{
    const QList<std::pair<int, int>> marked = std::exchange(m_marked, {});
    for (const auto& [col, row] : marked)
        setCellMark(col, row, CellMark::None);
}

void SpreadGrid::setActiveCell(int col, int row)
{
    if (col >= 1 && row >= 1 && col <= columnCount() && row <= rowCount())
        setCurrentCell(row - 1, col - 1);
}

void SpreadGrid::keyPressEvent(QKeyEvent* event)
{
    const bool editing = state() == QAbstractItemView::EditingState;
    if (!editing && event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(text(activeCol(), activeRow()));
        event->accept();
        return;
    }
    if (!editing && event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    // Typing on a locked cell would otherwise jump to another row by type-ahead and lose the key.
    const Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!editing && !event->text().isEmpty() && event->text()[0].isPrint() && !(event->modifiers() & commandKeys)
        && isLocked(activeCol(), activeRow())) {
        const int col = firstUnlockedCol(activeRow());
        if (col > 0)
            setActiveCell(col, activeRow());
    }
    // Ctrl with an arrow moves one cell, as the arrow alone does.
    if (!editing && (event->modifiers() & Qt::ControlModifier)
        && QList<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}.contains(event->key())) {
        QKeyEvent plain(QEvent::KeyPress, event->key(), event->modifiers() & ~Qt::ControlModifier, event->text());
        QTableWidget::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    // Delete empties the current cell, as an edit by the user.
    if (event->key() == Qt::Key_Delete && !editing) {
        const int col = activeCol();
        const int row = activeRow();
        if (!isLocked(col, row)) {
            const QString before = text(col, row);
            setText(col, row, QString());
            userEdited(col, row, before, QString());
        }
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void SpreadGrid::userEdited(int col, int row, const QString& before, const QString& after)
{
    if (before != after)
        emit Change(col, row);
}

int SpreadGrid::firstUnlockedCol(int row) const
{
    for (int col = 1; col <= columnCount(); ++col) {
        if (!isLocked(col, row))
            return col;
    }
    return 0;
}

void SpreadGrid::paste()
{
    int col = activeCol();
    const int row = activeRow();
    if (isLocked(col, row))
        col = firstUnlockedCol(row);
    if (col < 1 || row < 1)
        return;
    // One cell takes one line. It is not cut to what can be typed: the handler of Change decides what it
    // keeps, and can say what it drops.
    QString pasted = QGuiApplication::clipboard()->text();
    const qsizetype lineEnd = pasted.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (lineEnd >= 0)
        pasted.truncate(lineEnd);
    setActiveCell(col, row);
    const QString before = text(col, row);
    setText(col, row, pasted);
    userEdited(col, row, before, pasted);
}

void SpreadGrid::moveDown()
{
    if (activeRow() < rowCount())
        setActiveCell(activeCol(), activeRow() + 1);
}

void SpreadGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const int editedCol = activeCol();
    const int editedRow = activeRow();
    // Tab in an open cell finishes the edit and leaves the grid, as Tab on a closed cell does.
    const bool leave = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    QTableWidget::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
    const int col = m_pendingCol;
    const int row = m_pendingRow;
    m_pendingCol = m_pendingRow = 0;
    if (col > 0 && row > 0)
        emit Change(col, row);
    // Enter: on to the next row, unless the change handling put the current cell elsewhere itself.
    if (hint == QAbstractItemDelegate::SubmitModelCache && activeCol() == editedCol && activeRow() == editedRow)
        moveDown();
    if (leave && hasFocus())
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}
