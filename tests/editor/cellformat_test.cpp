#include "editor/cellformat.h"

#include <gtest/gtest.h>

namespace {

struct CellCase {
    int row;
    const char16_t* entry;
    const char16_t* cell;
};

TEST(FormatCellText, Table)
{
    const CellCase cases[] = {
        {8, u"ab=90", u"AB=90*(PI/180)"},
        {9, u"BC=45", u"BC=45*(PI/180)"},
        {8, u"AB=135", u"AB=135*(PI/180)"},
        {8, u"AB=90*(PI/180)", u"AB=90*(PI/180)"},
        {8, u"CD=180-ARCTAN(K/H)", u"CD=180*(PI/180)-ARCTAN(K/H)"},
        {16, u"CD=90-ARCTAN(K/H)", u"CD=90*(PI/180)-ARCTAN(K/H)"},
        {8, u"AB=45.5", u"AB=45.5"},
        {8, u"A=90", u"A=90"},
        {8, u"AB=1800-X", u"AB=180*(PI/180)0-X"},
        {8, u"CD=180*(PI/180)-ARCTAN(K/H)", u"CD=180*(PI/180)*(PI/180*(PI/180))-ARCTAN"},
        {17, u"AB=90", u"AB=90*(PI/180)"},
        {17, u".5*J", u".5*J"},
        {8, u"AB=X", u"AB=X"},
        {8, u"  ab=1e1  ", u"AB=1E1*(PI/180)"},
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
        EXPECT_EQ(FormatCellText(c.row, QString::fromUtf16(c.entry)), QString::fromUtf16(c.cell))
            << "row " << c.row << " entry '" << QString::fromUtf16(c.entry).toStdString() << "'";
    }
}

TEST(FormatCellText, NulsAreStrippedLikeBlanks)
{
    const QString entry = QString(2, u'\0') + QStringLiteral("g135") + QString(3, u'\0');
    EXPECT_EQ(FormatCellText(5, entry), QStringLiteral("G135"));
}

} // namespace
