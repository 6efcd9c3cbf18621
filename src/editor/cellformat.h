#pragma once

#include <QString>

// The tidy-up of a grid entry before it is shown and stored: upper case, trimmed, at most 40 characters,
// and on the bend deduct rows (8 to 17) an angle rewritten into radian form. A blank entry becomes 40 blanks.
QString FormatCellText(int row, const QString& entry);
