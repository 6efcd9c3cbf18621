#pragma once

#include "formula/formulacheck.h"

#include <QList>

class BendTypeRecord;
class EditingSheet;

// The values the formula checker reads, as the record stores them or as the sheet shows them.
QList<FormulaLineValue> FormulaValuesOfRecord(const BendTypeRecord& record);
QList<FormulaLineValue> FormulaValuesOfSheet(const EditingSheet& sheet);

// The findings of the record's values, as CheckBendTypeFormulas(FormulaValuesOfRecord(record)) gives them,
// without a text of its own for each value: for checking a whole library.
QList<FormulaFinding> CheckRecordFormulas(const BendTypeRecord& record);
