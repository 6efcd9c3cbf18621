/*
 * Checks how text typed on a sheet line becomes the value that the line keeps. FormatCellText
 * gives the tidied value, TidyEntry also returns what was cut off, and EnterOnLine adds the
 * notices for the user. The tables pair a line number and an entry with hand-written results,
 * since the line decides the width and whether angles are converted. A seeded run of random
 * entries then checks that tidying a tidied value changes nothing.
 */
#include "editor/cellformat.h"
#include "editor/editingsheet.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct CellCase {
    int row;
    const char16_t* entry;
    const char16_t* cell;
};

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

TEST(FormatCellText, Table)
{
    const CellCase cases[] = {
        {8, u"ab=90", u"AB=90*(PI/180)"},
        {9, u"BC=45", u"BC=45*(PI/180)"},
        {8, u"AB=135", u"AB=135*(PI/180)"},
        {8, u"AB=90*(PI/180)", u"AB=90*(PI/180)"},
        {8, u"CD=180-ARCTAN(K/H)", u"CD=180*(PI/180)-ARCTAN(K/H)"},
        {16, u"CD=90-ARCTAN(K/H)", u"CD=90*(PI/180)-ARCTAN(K/H)"},
        {8, u"A=90", u"A=90"},
        {17, u"AB=90", u"AB=90*(PI/180)"},
        {17, u".5*J", u".5*J"},
        {8, u"AB=X", u"AB=X"},
        {8, u"  ab=1e1  ", u"AB=1E1*(PI/180)"},
        // A number alone is an angle whatever its length; converted once.
        {8, u"AB=45.5", u"AB=45.5*(PI/180)"},
        {8, u"AB=22.5", u"AB=22.5*(PI/180)"},
        {12, u"AB=112.5", u"AB=112.5*(PI/180)"},
        {8, u"AB=12.25", u"AB=12.25*(PI/180)"},
        {8, u"AB=45.5*(PI/180)", u"AB=45.5*(PI/180)"},
        {8, u"AB=22.5*(PI/180)", u"AB=22.5*(PI/180)"},
        // Numbers are whole runs of digits and points: never split, and only 90 and 180 are angles.
        {8, u"AB=1800-X", u"AB=1800-X"},
        {8, u"AB=900-X", u"AB=900-X"},
        {8, u"AB=1090+J", u"AB=1090+J"},
        {8, u"AB=90.5-X", u"AB=90.5-X"},
        {8, u"AB=2*ARCTAN(K/H)", u"AB=2*ARCTAN(K/H)"},
        {8, u"AB=180-2*90", u"AB=180*(PI/180)-2*90*(PI/180)"},
        // What the editor stored is stored unchanged; the 180 of the factor is the factor's.
        {8, u"CD=180*(PI/180)-ARCTAN(K/H)", u"CD=180*(PI/180)-ARCTAN(K/H)"},
        {8, u"AB=45*(PI/180)+.5*J", u"AB=45*(PI/180)+.5*J"},
        {8, u"AB=90*PI/180-X", u"AB=90*PI/180-X"},
        {8, u"AB=X*PI/180", u"AB=X*PI/180"},
        {3, u"ab=90", u"AB=90"},
        {18, u"ab=90", u"AB=90"},
        {7, u"ab=90", u"AB=90"},
        {2, u"bcd", u"BCD"},
        {2, u"\u00DF\u00B5x\u00FF\u00E0\u00F7", u"\u00DF\u00B5X\u0178\u00C0\u00F7"},
        {2, u"   ", u"                                        "},
        {8, u"", u"                                        "},
        {25, u"o=b+d+f+2*k", u"O=B+D+F+2*K"},
        {3, u"A+B+C+D+E+F+G+H+I+J+K+L+M+N+O+P+Q+R+S+T+U", u"A+B+C+D+E+F+G+H+I+J+K+L+M+N+O+P+Q+R+S+T+"},
    };
    for (const CellCase& c : cases) {
        EXPECT_EQ(FormatCellText(c.row, text(c.entry)), text(c.cell))
            << "row " << c.row << " entry '" << text(c.entry).toStdString() << "'";
    }
}

TEST(FormatCellText, NulsAreStrippedLikeBlanks)
{
    const QString entry = QString(2, u'\0') + QStringLiteral("g135") + QString(3, u'\0');
    EXPECT_EQ(FormatCellText(5, entry), QStringLiteral("G135"));
    // QStringLiteral takes its length from the size of the literal, so the NULs inside it reach
    // the function. Those at the ends go together with the blanks they are mixed with.
    EXPECT_EQ(FormatCellText(2, QStringLiteral("\0 \0bcd \0 ")), QStringLiteral("BCD"));
}

// kept is the value after tidying and cutting; dropped is the rest, without blanks at the cut.
struct CutCase {
    int row;
    const char16_t* entry;
    const char16_t* kept;
    const char16_t* dropped;
};

TEST(TidyEntry, AValueIsCutToWhatItsLineStores)
{
    const CutCase cases[] = {
        {1, u"hl", u"H", u"L"},
        {2, u"ABCDEFGHJKLMN", u"ABCDEFGHJKLM", u"N"},
        {3, u"A+B+C+D+E+F+G+H+J+K+L+M+N+O+P+Q+R+S+T+U+V+W", u"A+B+C+D+E+F+G+H+J+K+L+M+N+O+P+Q+R+S+T+U+", u"V+W"},
        {4, u"A+B+C+D+E+F+G+H+J+K+L", u"A+B+C+D+E+F+G+H+J+K+", u"L"},
        {5, u"G135X", u"G135", u"X"},
        // The radian form makes it longer than the record's 30 characters.
        {8, u"CD=180-ARCTAN(K/H)-ARCTAN(J/H)", u"CD=180*(PI/180)-ARCTAN(K/H)-AR", u"CTAN(J/H)"},
        {19, u"CHKE", u"CHK", u"E"},
        {25, u"O=B+D+F+2*K+2*J+R+G+R", u"O=B+D+F+2*K+2*J+R+G+", u"R"},
        {31, u"A0205SX", u"A0205S", u"X"},
        {47, u"A02011028X", u"A02011028", u"X"},
        {7, u"1234567890123456789012345678901234567890ABC", u"1234567890123456789012345678901234567890", u"ABC"},
        {58, u"1234567890123456789012345678901234567890ABC", u"1234567890123456789012345678901234567890", u"ABC"},
        // Blanks at the cut are no loss, and a value that fits loses nothing.
        {5, u"G13 5", u"G13", u"5"},
        {25, u"O=B+D+F+2*K+2*J+R+G+", u"O=B+D+F+2*K+2*J+R+G+", u""},
        // What the cut keeps is tidied in its turn.
        {8, u"AB=45                         +J", u"AB=45*(PI/180)", u"+J"},
        {8, u"AB=123456789012345678901      +J", u"AB=123456789012345678901*(PI/1", u"80)+J"},
    };
    for (const CutCase& c : cases) {
        const TidiedEntry tidied = TidyEntry(c.row, text(c.entry));
        EXPECT_EQ(tidied.text, text(c.kept)) << "row " << c.row;
        EXPECT_EQ(tidied.dropped, text(c.dropped)) << "row " << c.row;
        // Ties the hand-written widths to StoredValueWidth, so the table and the function cannot
        // drift apart unnoticed.
        EXPECT_LE(tidied.text.size(), StoredValueWidth(c.row));
    }
}

// Entries the tidy-up meets: numbers of every shape around the factor, letters, operators, blanks, and
// lengths on both sides of every field's width.
QString randomEntry(std::mt19937& random)
{
    // Some pieces are broken parts of the factor, such as *(PI/, and some are single digits that
    // join up: 1, 8 and 0 in a row spell 180. That reaches number and factor boundaries which
    // whole, well-formed pieces would miss.
    static const QStringList pieces{QStringLiteral("AB="), QStringLiteral("CD="), QStringLiteral("90"),
        QStringLiteral("180"), QStringLiteral("1800"), QStringLiteral("45.5"), QStringLiteral(".5"),
        QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("."),
        QStringLiteral("*(PI/180)"), QStringLiteral("*PI/180"), QStringLiteral("*(PI/"), QStringLiteral("PI/"),
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral("*"), QStringLiteral("-"), QStringLiteral("+"),
        QStringLiteral("/"), QStringLiteral("="), QStringLiteral("ARCTAN(K/H)"), QStringLiteral("J"),
        QStringLiteral("e"), QStringLiteral(" "), QStringLiteral("          "), QString(QChar(u'\0')),
        QStringLiteral("q")};
    QString entry;
    const int count = std::uniform_int_distribution<int>(0, 12)(random);
    // Three entries in four start with ab=, the form in which a number can be an angle.
    if (std::uniform_int_distribution<int>(0, 3)(random) != 0)
        entry += QStringLiteral("ab=");
    for (int k = 0; k < count; ++k)
        entry += pieces[std::uniform_int_distribution<int>(0, int(pieces.size()) - 1)(random)];
    return entry;
}

// Tidying must be idempotent, because a stored value may be entered again. If the factor were not
// recognised, AB=45*(PI/180) would gain a second one and the angle would change.
TEST(TidyEntry, ItsOwnResultIsStoredUnchanged)
{
    QStringList entries;
    for (const int row : {1, 2, 3, 4, 5, 8, 12, 17, 19, 25, 31, 47, 58, 70}) {
        for (const QString& e : {QStringLiteral("ab=90"), QStringLiteral("CD=180-ARCTAN(K/H)"),
                 QStringLiteral("AB=45.5"), QStringLiteral("AB=1800-X"), QStringLiteral("AB=22.5"),
                 QStringLiteral("CD=180-ARCTAN(K/H)-ARCTAN(J/H)+90"), QStringLiteral("AB=123456789012345678901234567"),
                 QStringLiteral("AB=180+180+180+180+180+180"), QStringLiteral("AB=X+90*PI/180+90")})
            entries << QString::number(row) + u'|' + e;
    }
    // The fixed seed gives the same entries on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(21);
    for (int k = 0; k < 20000; ++k)
        entries << QString::number(std::uniform_int_distribution<int>(1, 100)(random)) + u'|' + randomEntry(random);

    for (const QString& e : entries) {
        // Line number and entry travel in one string, as in 8|ab=90. The second section call takes
        // all after the first bar, so the entry comes back whole, blanks and NULs included.
        const int row = e.section(u'|', 0, 0).toInt();
        const QString entry = e.section(u'|', 1);
        const TidiedEntry once = TidyEntry(row, entry);
        const TidiedEntry twice = TidyEntry(row, once.text);
        ASSERT_EQ(twice.text, once.text) << "row " << row << " entry '" << entry.toStdString() << "'";
        // A value that fitted still fits; one cut short is told again, as nothing more is lost.
        if (once.dropped.isEmpty()) {
            ASSERT_TRUE(twice.dropped.isEmpty()) << "row " << row << " entry '" << entry.toStdString() << "'";
        }
        ASSERT_LE(once.text.size(), EditingSheet::kPartWidth);
    }
}

// titles lists the expected notices in the order in which they are raised.
struct NoticeCase {
    int row;
    const char16_t* entry;
    const char16_t* cell;
    QStringList titles;
};

TEST(EnterOnLine, EachLineTellsWhatItDoesWithAnEntry)
{
    const QString tooLong = QStringLiteral("Value Too Long");
    const NoticeCase cases[] = {
        {8, u"ab=90", u"AB=90*(PI/180)", {}},
        {17, u"AB=90", u"90*(PI/180)", {QStringLiteral("Non-angle based bend deduct")}},
        {17, u".5*J", u".5*J", {}},
        {3, u"A+B+C+D+E+F+G+H+J+K+L", u"A+B+C+D+E+F+G+H+J+K+L",
            {QStringLiteral("Length Formula: A+B+C+D+E+F+G+H+J+K+L")}},
        {3, u"A+B+C+D+E+F+G+H+J+K+L+M+N+O+P+Q+R+S+T+U+V", u"A+B+C+D+E+F+G+H+J+K+L+M+N+O+P+Q+R+S+T+U+",
            {tooLong, QStringLiteral("Length Formula: A+B+C+D+E+F+G+H+J+K+L+M+N+O+P+Q+R+S+T+U+")}},
        {59, u"5", u"", {QStringLiteral("Bend Direction Invalid")}},
        {59, u"4", u"4", {}},
        {25, u"O=B+D+F+2*K+2*J+R+G+R", u"O=B+D+F+2*K+2*J+R+G+", {tooLong}},
        {17, u"AB=.5*J+.5*J+.5*J+.5*J+.5*J+.5*J", u".5*J+.5*J+.5*J+.5*J+.5*J+.5",
            {tooLong, QStringLiteral("Non-angle based bend deduct")}},
    };
    for (const NoticeCase& c : cases) {
        const LineEntry entry = EnterOnLine(c.row, text(c.entry));
        EXPECT_EQ(entry.cell, text(c.cell)) << "row " << c.row;
        QStringList titles;
        for (const EntryNotice& n : entry.notices)
            titles << n.title;
        EXPECT_EQ(titles, c.titles) << "row " << c.row << " entry '" << text(c.entry).toStdString() << "'";
    }
}

TEST(EnterOnLine, AValueTooLongNamesTheLineWhatItKeepsAndWhatWasDropped)
{
    // The notice names the line by its prompt, example included, and quotes the tidied upper-case
    // value. The entry has 21 characters, so just the final R is dropped.
    const LineEntry leg = EnterOnLine(25, QStringLiteral("o=b+d+f+2*k+2*j+r+g+r"));
    ASSERT_EQ(leg.notices.size(), 1);
    EXPECT_EQ(leg.notices[0].cue, EntryNotice::Cue::Beep);
    EXPECT_EQ(leg.notices[0].text,
        QStringLiteral("Compute leg formula ex O=B+D+F+2*K keeps at most 20 characters, so the end of this value was "
                       "dropped.\r\n\r\nKept: O=B+D+F+2*K+2*J+R+G+\r\nDropped: R\r\n\r\nIf the dropped part is "
                       "needed, write the value shorter."));

    const LineEntry length = EnterOnLine(3, QString(45, u'A'));
    ASSERT_FALSE(length.notices.isEmpty());
    EXPECT_TRUE(length.notices[0].text.startsWith(
        QStringLiteral("Tag Length Formula ex A+B+G A+2*PI*R+G keeps at most 40 characters over lines 3 and 4,")));
    const LineEntry none = EnterOnLine(7, QString(41, u'A'));
    ASSERT_EQ(none.notices.size(), 1);
    EXPECT_TRUE(none.notices[0].text.startsWith(QStringLiteral("Line 7 keeps at most 40 characters,")));
}

} // namespace
