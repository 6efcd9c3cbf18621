#include "editor/recordfindings.h"

#include "editor/editingsheet.h"
#include "library/bendtypelibrary.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// What the demo installation ships must never be marked as wrong.
TEST(RecordFindings, DemoInstallationHasNoError)
{
    QFile file(QStringLiteral(DEMO_DIR "/c/KORDEX/DATA/BENDING/BENDARIO.DAT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    BendTypeLibrary library;
    ASSERT_TRUE(ReadBendTypeLibrary(file, library));
    ASSERT_GT(library.count(), 1);
    for (int i = 1; i <= library.count(); ++i) {
        for (const FormulaFinding& f : CheckRecordFormulas(library[i]))
            EXPECT_NE(f.severity, FindingSeverity::Error)
                << library[i].typeName().toStdString() << " line " << f.line << ": " << f.message.toStdString();
    }
}

// The record and the sheet hand the checker the same lines with the widths their fields store, so that
// a finding points at the same line whichever of them was checked.
TEST(RecordFindings, RecordAndSheetGiveTheSameLines)
{
    BendTypeLibrary library;
    BendTypeRecord& record = library[1];
    record.setTypeName(QStringLiteral("Q1"));
    record.setText(BendField::DimLetters, 1, QStringLiteral("BCD"));
    record.setText(BendField::LengthFormula2, 1, QStringLiteral("+B"));
    record.setText(BendField::BendDeducts, 10, QStringLiteral(".5*J"));
    record.setText(BendField::LegFormulas, 5, QStringLiteral("O=B+O"));
    record.setText(BendField::EraseRects, 10, QStringLiteral("A0201102"));
    record.setText(BendField::Hooks, 2, QStringLiteral("G90"));

    EditingSheet sheet;
    sheet.savearraytobtx(library, QStringLiteral("Q1"));

    const QList<FormulaLineValue> fromRecord = FormulaValuesOfRecord(record);
    const QList<FormulaLineValue> fromSheet = FormulaValuesOfSheet(sheet);
    const QList<std::pair<int, int>> expected = {{2, 12}, {4, 20}, {6, 4}, {17, 30}, {29, 20}, {56, 9}};
    for (const QList<FormulaLineValue>* values : {&fromRecord, &fromSheet}) {
        ASSERT_EQ(values->size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ((*values)[i].line, expected[i].first);
            EXPECT_EQ((*values)[i].storedWidth, expected[i].second);
            EXPECT_FALSE((*values)[i].text.endsWith(u' '));
        }
    }
    EXPECT_EQ(CheckRecordFormulas(record), CheckBendTypeFormulas(fromSheet));
}

} // namespace
