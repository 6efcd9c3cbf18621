#pragma once

#include "formula/formulacheck.h"

#include <QList>

class BendTypeRecord;
class EditingSheet;

// The values the formula checker reads, as the record stores them or as the sheet shows them.
QList<FormulaLineValue> FormulaValuesOfRecord(const BendTypeRecord& record);
QList<FormulaLineValue> FormulaValuesOfSheet(const EditingSheet& sheet);

inline QList<FormulaFinding> CheckRecordFormulas(const BendTypeRecord& record)
{
    return CheckBendTypeFormulas(FormulaValuesOfRecord(record));
}
