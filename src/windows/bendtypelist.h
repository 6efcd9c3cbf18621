#pragma once

#include "library/bendtyperecord.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>

#include <cstdint>
#include <vector>

class BendTypeLibrary;

// The codes the bend type list shows, in the list's order, one number per entry: the number both sorts
// the entry and gives back its three bytes, so that no entry keeps a text or an object of its own.
class BendTypeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Takes the code of every record of the library, sorted. When the codes are those shown already,
    // nothing is told to the view; otherwise the view is told to start afresh.
    void setCodes(const BendTypeLibrary& library);

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The stored text of entry `row`, NULs included; empty for a row not in the list.
    QString entryText(int row) const;
    // The text entry `row` shows: NULs as blanks.
    QString shownText(int row) const;
    // The first entry whose code is the same text as `code` (as SameText compares), or -1.
    int rowOfCode(const QString& code) const;

    // The codes whose bend types hold formula errors: their entries show an icon, and their tooltip and
    // accessible description say so. The codes stay marked across refills of the list.
    void setErrorCodes(std::vector<TypeNameKey> keys);
    void setCodeHasErrors(TypeNameKey key, bool errors);
    bool hasErrors(int row) const;
    // Every entry keeps room for an icon of this side.
    void setIconSide(int side);

private:
    bool keyHasErrors(TypeNameKey key) const;
    void marksChanged();

    // Sorted, one per entry.
    std::vector<std::uint64_t> m_keys;
    // The three bytes of each record's code, in record order, as the last fill found them.
    std::vector<std::uint32_t> m_recordCodes;
    // Sorted.
    std::vector<TypeNameKey> m_errorKeys;
    mutable QIcon m_errorIcon;
    QIcon m_noIcon;
};

// The bend type list. It sorts as the platform's sorted list box does, without regard to case, and
// raises Click for a mouse click on an entry and for a move of the selection by key.
class BendTypeList : public QListView {
    Q_OBJECT
public:
    explicit BendTypeList(QWidget* parent = nullptr);
    // Fills the list with the code of every record as stored, NULs and blanks included, in the list's
    // sorted order; it shows NULs as blanks. As emptying the list would, it leaves nothing selected, no
    // current entry and the top in view.
    void setCodes(const BendTypeLibrary& library);
    // The order the list shows texts in: without regard to case first, then by case.
    static bool listsBefore(const QString& a, const QString& b);

    int count() const;
    // The stored text of entry `row` (0-based), and the text it shows.
    QString entryText(int row) const;
    QString shownText(int row) const;
    // The current entry, or -1; making an entry current selects it.
    int currentRow() const;
    void setCurrentRow(int row);
    bool isRowSelected(int row) const;
    // The first selected entry, or -1.
    int selectedRow() const;
    // The first entry whose code is the same text as `code`, or -1.
    int rowOfCode(const QString& code) const;
    QRect rowRect(int row) const;
    void scrollToRow(int row);
    // Marks the entries of bend types that hold formula errors (BendTypeListModel::setErrorCodes).
    void setErrorCodes(std::vector<TypeNameKey> keys);
    void setCodeHasErrors(const QString& code, bool errors);
    bool hasErrors(int row) const;

signals:
    void Click();
    // A letter or digit typed while the list has the focus: the start of a code to go to.
    void GoToTyped(const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BendTypeListModel* m_codes;
};
