#include "windows/bendtypelist.h"

#include "library/bendtypelibrary.h"
#include "util/codepage.h"
#include "util/text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

// The list's order for codes of three Windows-1252 bytes, as one number per code: the ranks of its
// characters' case foldings first, then the ranks of the characters themselves, so that comparing two
// numbers compares as listsBefore compares the decoded codes.
struct ByteRanks {
    std::array<std::uint8_t, 256> folded{};
    std::array<std::uint8_t, 256> exact{};
    // The byte of each exact rank: a code's bytes come back from its number.
    std::array<char, 256> byteOfExact{};
    // The character of each byte.
    std::array<char16_t, 256> decoded{};
};

const ByteRanks& byteRanks()
{
    static const ByteRanks ranks = [] {
        ByteRanks r;
        std::array<char16_t, 256> folds{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            r.decoded[b] = DecodeWindows1252(QByteArrayView(&byte, 1))[0].unicode();
            folds[b] = static_cast<char16_t>(QChar::toCaseFolded(char32_t(r.decoded[b])));
        }
        std::array<char16_t, 256> sortedFolds = folds;
        std::sort(sortedFolds.begin(), sortedFolds.end());
        std::array<char16_t, 256> sortedChars = r.decoded;
        std::sort(sortedChars.begin(), sortedChars.end());
        for (int b = 0; b < 256; ++b) {
            // Equal foldings share a rank; at most 256 distinct ones, so a rank fits a byte.
            const auto fold = std::lower_bound(sortedFolds.begin(), sortedFolds.end(), folds[b]);
            int rank = 0;
            for (auto p = sortedFolds.begin(); p != fold; ++p) {
                if (p == sortedFolds.begin() || *p != *(p - 1))
                    ++rank;
            }
            r.folded[b] = static_cast<std::uint8_t>(rank);
            r.exact[b] = static_cast<std::uint8_t>(
                std::lower_bound(sortedChars.begin(), sortedChars.end(), r.decoded[b]) - sortedChars.begin());
            r.byteOfExact[r.exact[b]] = static_cast<char>(b);
        }
        return r;
    }();
    return ranks;
}

std::uint64_t orderKey(const ByteRanks& r, const char* code)
{
    std::uint64_t folded = 0;
    std::uint64_t exact = 0;
    for (int i = 0; i < 3; ++i) {
        const auto b = static_cast<unsigned char>(code[i]);
        folded = folded << 8 | r.folded[b];
        exact = exact << 8 | r.exact[b];
    }
    return folded << 24 | exact;
}

std::array<char, 3> bytesOf(const ByteRanks& r, std::uint64_t key)
{
    return {r.byteOfExact[(key >> 16) & 0xFF], r.byteOfExact[(key >> 8) & 0xFF], r.byteOfExact[key & 0xFF]};
}

// Sorts by the 48 bits of the keys, 12 at a time from the lowest, each pass stable: for 100,000 codes a
// few passes over the numbers rather than a comparison sort. Bits that are the same in every key need no
// pass.
void sortKeys(std::vector<std::uint64_t>& keys)
{
    constexpr int kBits = 12;
    constexpr int kDigits = 48 / kBits;
    constexpr std::uint64_t kMask = (1u << kBits) - 1;
    const std::size_t n = keys.size();
    if (n < 1024) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    std::vector<std::array<std::uint32_t, kMask + 1>> counts(kDigits);
    for (const std::uint64_t key : keys) {
        for (int d = 0; d < kDigits; ++d)
            ++counts[d][(key >> (kBits * d)) & kMask];
    }
    std::vector<std::uint64_t> spare(n);
    std::uint64_t* from = keys.data();
    std::uint64_t* to = spare.data();
    for (int d = 0; d < kDigits; ++d) {
        const int shift = kBits * d;
        std::array<std::uint32_t, kMask + 1>& next = counts[d];
        if (next[(from[0] >> shift) & kMask] == n)
            continue;
        std::uint32_t at = 0;
        for (std::uint32_t& count : next)
            at += std::exchange(count, at);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t key = from[i];
            to[next[(key >> shift) & kMask]++] = key;
        }
        std::swap(from, to);
    }
    if (from != keys.data())
        keys.swap(spare);
}

} // namespace

void BendTypeListModel::setCodes(const BendTypeLibrary& library)
{
    const auto count = static_cast<std::size_t>(library.count());
    const auto codeAt = [&](std::size_t i) {
        const char* code = library.data() + i * BendTypeRecord::kSize;
        return std::uint32_t(static_cast<unsigned char>(code[0])) << 16
            | std::uint32_t(static_cast<unsigned char>(code[1])) << 8 | static_cast<unsigned char>(code[2]);
    };
    // A refill with the records' codes as they were (the second at start-up, one after a save that merged
    // nothing in) needs no sort and tells the view nothing, so that it lays out nothing anew.
    std::size_t same = 0;
    if (count == m_recordCodes.size()) {
        while (same < count && codeAt(same) == m_recordCodes[same])
            ++same;
        if (same == count)
            return;
    }
    m_recordCodes.resize(count);
    for (std::size_t i = same; i < count; ++i)
        m_recordCodes[i] = codeAt(i);

    const ByteRanks& ranks = byteRanks();
    std::vector<std::uint64_t> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t code = m_recordCodes[i];
        const char bytes[3] = {char(code >> 16), char(code >> 8), char(code)};
        keys[i] = orderKey(ranks, bytes);
    }
    // Equal keys are equal codes: their order does not show.
    sortKeys(keys);
    if (keys == m_keys)
        return;
    beginResetModel();
    m_keys = std::move(keys);
    endResetModel();
}

QModelIndex BendTypeListModel::index(int row, int column, const QModelIndex& parent) const
{
    // The view lays out asking for the index of every row: no virtual calls per row for it.
    if (row < 0 || column != 0 || parent.isValid() || static_cast<std::size_t>(row) >= m_keys.size())
        return QModelIndex();
    return createIndex(row, column);
}

int BendTypeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
}

QVariant BendTypeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return shownText(index.row());
    case Qt::DecorationRole:
        // Every entry keeps the icon's room, so that all entries stay one size and their codes line up.
        if (!hasErrors(index.row()))
            return m_noIcon;
        // Loaded when first shown: most starts have nothing to mark.
        if (m_errorIcon.isNull())
            m_errorIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
        return m_errorIcon;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (hasErrors(index.row()))
            return QStringLiteral("Bend type %1 has formula errors").arg(TrimAll(shownText(index.row())));
        return QVariant();
    default:
        return QVariant();
    }
}

void BendTypeListModel::setIconSide(int side)
{
    QPixmap blank(side, side);
    blank.fill(Qt::transparent);
    m_noIcon = QIcon(blank);
}

void BendTypeListModel::setErrorCodes(std::vector<TypeNameKey> keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys == m_errorKeys)
        return;
    m_errorKeys = std::move(keys);
    marksChanged();
}

void BendTypeListModel::setCodeHasErrors(TypeNameKey key, bool errors)
{
    const auto at = std::lower_bound(m_errorKeys.begin(), m_errorKeys.end(), key);
    const bool has = at != m_errorKeys.end() && *at == key;
    if (has == errors)
        return;
    if (errors)
        m_errorKeys.insert(at, key);
    else
        m_errorKeys.erase(at);
    marksChanged();
}

bool BendTypeListModel::keyHasErrors(TypeNameKey key) const
{
    return std::binary_search(m_errorKeys.begin(), m_errorKeys.end(), key);
}

bool BendTypeListModel::hasErrors(int row) const
{
    if (m_errorKeys.empty() || row < 0 || row >= rowCount())
        return false;
    const std::array<char, 3> bytes = bytesOf(byteRanks(), m_keys[static_cast<std::size_t>(row)]);
    return keyHasErrors(TypeNameKeyOfBytes(bytes.data(), 3));
}

// The view repaints what it shows; no entry changes its size.
void BendTypeListModel::marksChanged()
{
    if (!m_keys.empty())
        emit dataChanged(
            index(0), index(rowCount() - 1), {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

Qt::ItemFlags BendTypeListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QString BendTypeListModel::entryText(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    const ByteRanks& ranks = byteRanks();
    const std::array<char, 3> bytes = bytesOf(ranks, m_keys[static_cast<std::size_t>(row)]);
    QString text(3, Qt::Uninitialized);
    for (int i = 0; i < 3; ++i)
        text[i] = QChar(ranks.decoded[static_cast<unsigned char>(bytes[i])]);
    return text;
}

QString BendTypeListModel::shownText(int row) const
{
    QString text = entryText(row);
    text.replace(QChar(u'\0'), QChar(u' '));
    return text;
}

int BendTypeListModel::rowOfCode(const QString& code) const
{
    const int rows = rowCount();
    const std::optional<TypeNameKey> wanted = TypeNameKeyOfText(code);
    if (!wanted) {
        // No record can carry such a code; the texts decide, as they would for any code.
        for (int row = 0; row < rows; ++row) {
            if (SameText(entryText(row), code))
                return row;
        }
        return -1;
    }
    const ByteRanks& ranks = byteRanks();
    for (int row = 0; row < rows; ++row) {
        const std::array<char, 3> bytes = bytesOf(ranks, m_keys[static_cast<std::size_t>(row)]);
        if (TypeNameKeyOfBytes(bytes.data(), 3) == *wanted)
            return row;
    }
    return -1;
}

BendTypeList::BendTypeList(QWidget* parent)
    : QListView(parent)
    , m_codes(new BendTypeListModel(this))
{
    setModel(m_codes);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every entry is one line of the list's font: the list need not measure 100,000 of them.
    setUniformItemSizes(true);
    const int side = std::max(8, fontMetrics().height() - 2);
    setIconSize(QSize(side, side));
    m_codes->setIconSide(side);
}

void BendTypeList::setErrorCodes(std::vector<TypeNameKey> keys)
{
    m_codes->setErrorCodes(std::move(keys));
}

void BendTypeList::setCodeHasErrors(const QString& code, bool errors)
{
    if (const std::optional<TypeNameKey> key = TypeNameKeyOfText(code))
        m_codes->setCodeHasErrors(*key, errors);
}

bool BendTypeList::hasErrors(int row) const
{
    return m_codes->hasErrors(row);
}

bool BendTypeList::listsBefore(const QString& a, const QString& b)
{
    const int byCase = a.compare(b, Qt::CaseInsensitive);
    return byCase != 0 ? byCase < 0 : a < b;
}

void BendTypeList::setCodes(const BendTypeLibrary& library)
{
    m_codes->setCodes(library);
    selectionModel()->clear();
    scrollToTop();
}

int BendTypeList::count() const
{
    return m_codes->rowCount();
}

QString BendTypeList::entryText(int row) const
{
    return m_codes->entryText(row);
}

QString BendTypeList::shownText(int row) const
{
    return m_codes->shownText(row);
}

int BendTypeList::currentRow() const
{
    return currentIndex().row();
}

void BendTypeList::setCurrentRow(int row)
{
    setCurrentIndex(m_codes->index(row));
}

bool BendTypeList::isRowSelected(int row) const
{
    return selectionModel()->isRowSelected(row);
}

int BendTypeList::selectedRow() const
{
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first;
}

int BendTypeList::rowOfCode(const QString& code) const
{
    return m_codes->rowOfCode(code);
}

QRect BendTypeList::rowRect(int row) const
{
    return visualRect(m_codes->index(row));
}

void BendTypeList::scrollToRow(int row)
{
    scrollTo(m_codes->index(row));
}

void BendTypeList::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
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
    QListView::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0)
        emit Click();
}
