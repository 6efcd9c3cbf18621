#pragma once

#include <QTableWidget>

// The program's grid: rows and columns count from 1, headers are row 0. `Change` is raised once per
// finished user edit of a cell and never for the program's own writes; `GotFocus` when the focus comes
// into the grid from outside it.
//
// Editing as in a spreadsheet: typing on a locked cell edits the first unlocked cell of its row; Enter
// finishes the edit and, once Change has been handled, moves down one row unless the handler made another
// cell current; the arrows, with or without Ctrl, move from cell to cell, and Tab and Shift+Tab leave the
// grid for the window's next or previous control (an open cell is finished first); Ctrl+C copies the
// current cell's text and Ctrl+V pastes its first line into it whole, which is an edit.
class SpreadGrid : public QTableWidget {
    Q_OBJECT
public:
    // What a cell's mark says of its value: a tint and an icon of its own for each, so that the two differ
    // by shape as well as by colour. The mark's text is the cell's tooltip and accessible description.
    enum class CellMark { None, Warning, Error };

    explicit SpreadGrid(QWidget* parent = nullptr);

    int maxRows() const { return rowCount(); }
    int maxCols() const { return columnCount(); }
    void setMaxRows(int rows);
    void setMaxCols(int cols);

    // Empty text outside the grid.
    QString text(int col, int row) const;
    void setText(int col, int row, const QString& text);
    void setHeaderText(int col, const QString& text);

    void setColumnWidthChars(int col, double chars);
    // The column takes what the grid's width leaves over from the other columns, never less than its
    // width at the time of the call; 0 for none.
    void setFillColumn(int col);
    double columnWidthChars(int col) const;
    void setLocked(int col, int row, bool locked);
    bool isLocked(int col, int row) const;
    // The most characters that can be typed into a cell of the column; 0 for no limit.
    void setMaxEditLength(int col, int length);
    int maxEditLength(int col) const;
    void setGridFont(const QFont& font);

    // A mark stays with its cell until it is set again or cleared; the cell's text is not touched, and
    // marking raises no Change.
    void setCellMark(int col, int row, CellMark mark, const QString& text = QString());
    CellMark cellMark(int col, int row) const;
    QString cellMarkText(int col, int row) const;
    void clearCellMarks();

    void setActiveCell(int col, int row);
    int activeCol() const { return currentColumn() + 1; }
    int activeRow() const { return currentRow() + 1; }

signals:
    void Change(int col, int row);
    void GotFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class SpreadGridDelegate;
    void userEdited(int col, int row, const QString& before, const QString& after);
    // The first unlocked column of the row, or 0.
    int firstUnlockedCol(int row) const;
    void paste();
    void moveDown();
    QTableWidgetItem* itemAt1(int col, int row, bool create);

    void fitFillColumn();

    QList<int> m_maxLength;
    // The cells that carry a mark, so that clearing them does not visit every cell.
    QList<std::pair<int, int>> m_marked;
    int m_fillCol = 0;
    int m_fillMinWidth = 0;
    // An edit committed by the cell editor, raised once the editor has closed, so that a handler may
    // show boxes and rewrite cells freely.
    int m_pendingCol = 0;
    int m_pendingRow = 0;
};
