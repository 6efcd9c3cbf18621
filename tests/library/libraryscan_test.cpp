// The one-pass inspection of a library file against the same findings made the slow way, record by
// record on the decoded library.
#include "library/bendtypelibrary.h"
#include "library/libraryscan.h"
#include "trickledevice.h"
#include "util/codepage.h"
#include "util/text.h"

#include <QBuffer>
#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Common form for both ways of looking, so that they compare with ==. Order counts: records
// rising, and duplicated codes by their first appearance.
struct Findings {
    std::vector<int> blank;
    std::vector<std::pair<QString, std::vector<int>>> duplicates;
    std::vector<std::tuple<int, QString, int, int>> directions;
};

// Takes two passes. Codes are trimmed and put in upper case before they are compared, so ' a' and
// 'A' share one entry; a record with a blank code is listed as blank and kept out of the
// duplicates, but its directions are still looked at in the second pass.
Findings Slowly(const BendTypeLibrary& library)
{
    Findings f;
    // The map sorts its keys, so the order of first appearance is kept here: for codes B, A, B, A
    // the duplicates come out as B, then A.
    QStringList order;
    QMap<QString, std::vector<int>> holders;
    for (int i = 1; i <= library.count(); ++i) {
        const QString code = TrimAll(library[i].typeName()).toUpper();
        if (IsBlank(code)) {
            f.blank.push_back(i);
            continue;
        }
        if (!holders.contains(code))
            order << code;
        holders[code].push_back(i);
    }
    for (int i = 1; i <= library.count(); ++i) {
        for (int n = 1; n <= 9; ++n) {
            // 0 to 4 pass; -1 and 5 are reported.
            const qint16 d = library[i].bendDirection(n);
            if (d < 0 || d > 4)
                f.directions.emplace_back(i, library[i].typeName(), n, d);
        }
    }
    for (const QString& code : order) {
        if (holders[code].size() > 1)
            f.duplicates.emplace_back(code, holders[code]);
    }
    return f;
}

Findings OfScan(const LibraryScan& scan)
{
    Findings f;
    f.blank = scan.blankCodes;
    for (const LibraryScan::Duplicate& d : scan.duplicates)
        f.duplicates.emplace_back(d.code, d.records);
    for (const LibraryScan::BadDirection& d : scan.badDirections)
        f.directions.emplace_back(d.record, d.code, d.element, d.value);
    return f;
}

// A file of zero bytes that holds none of them in memory.
class ZeroFile : public QIODevice {
public:
    explicit ZeroFile(qint64 size)
        : m_size(size)
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Gives what is left up to the claimed size, then nothing.
        const qint64 n = std::min(maxSize, m_size - pos());
        std::fill_n(data, n, '\0');
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_size;
};

QByteArray Bytes(const BendTypeLibrary& library)
{
    return QByteArray(library.data(), library.byteSize());
}

TEST(LibraryScan, FindsWhatARecordByRecordLookFinds)
{
    // Few characters make blank and repeated codes frequent; the last two are one accented letter
    // in both cases.
    const char chars[] = {'\0', ' ', 'a', 'A', 'b', '\xE9', '\xC9'};
    // A fixed seed, so that a failing trial comes back on the next run.
    QRandomGenerator random(17);
    for (int trial = 0; trial < 40; ++trial) {
        // Records over the scan's buffer size, so that the records of one read and the next both count.
        BendTypeLibrary library(1 + random.bounded(trial < 5 ? 3000 : 40));
        for (int i = 1; i <= library.count(); ++i) {
            char* code = library.data() + std::size_t(i - 1) * BendTypeRecord::kSize;
            for (int k = 0; k < 3; ++k)
                code[k] = chars[random.bounded(7)];
            // About one record in ten gets a value from -3 to 8, which falls on both sides of the
            // allowed range.
            if (random.bounded(10) == 0)
                library[i].setBendDirection(1 + random.bounded(9), static_cast<qint16>(random.bounded(-3, 9)));
        }
        // At most 830 bytes, one short of a record, so the tail cannot add a whole record.
        QByteArray bytes = Bytes(library) + QByteArray(random.bounded(831), 'x');
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        LibraryScan scan;
        ASSERT_TRUE(ScanBendTypeLibrary(buffer, scan));
        EXPECT_EQ(scan.wholeRecords, library.count());
        EXPECT_EQ(scan.trailingBytes, bytes.size() - library.byteSize());
        const Findings slow = Slowly(library);
        const Findings fast = OfScan(scan);
        EXPECT_EQ(fast.blank, slow.blank) << "trial " << trial;
        EXPECT_EQ(fast.duplicates, slow.duplicates) << "trial " << trial;
        EXPECT_EQ(fast.directions, slow.directions) << "trial " << trial;
    }
}

TEST(LibraryScan, ReadsAPipeInPiecesAndRefusesWhatNoLibraryHolds)
{
    BendTypeLibrary library(3);
    library.setTypeName(1, QStringLiteral("H51"));
    library.setTypeName(3, QStringLiteral("h51"));
    // Record 2 was left without a name and must be found blank; 1 and 3 differ in case alone and
    // count as one code. The two bytes after them must not pass for a record.
    TrickleDevice pipe(Bytes(library) + "ab", 100);
    LibraryScan scan;
    ASSERT_TRUE(ScanBendTypeLibrary(pipe, scan));
    EXPECT_EQ(scan.wholeRecords, 3);
    EXPECT_EQ(scan.trailingBytes, 2);
    ASSERT_EQ(scan.duplicates.size(), 1u);
    EXPECT_EQ(scan.duplicates[0].code, QStringLiteral("H51"));
    EXPECT_EQ(scan.duplicates[0].records, (std::vector<int>{1, 3}));
    EXPECT_EQ(scan.blankCodes, std::vector<int>{2});

    // One record more than the limit, with no such memory needed.
    ZeroFile big(qint64(kMaxLibraryRecords + 1) * BendTypeRecord::kSize);
    QString why;
    EXPECT_FALSE(ScanBendTypeLibrary(big, scan, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("too large"))) << why.toStdString();
}

} // namespace
