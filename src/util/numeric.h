#pragma once

#include <QString>

#include <optional>

// Numeric text: apart from leading and trailing blanks, an optional sign, digits with at most one decimal
// point, then an optional exponent (E, an optional sign, digits); at least one digit.
std::optional<double> NumericValue(const QString& text);

// Nearest integer, a half going to the even neighbour.
double RoundHalfEven(double value);

// The numeric value rounded half to even when it lies from -32000 to 32000; 0 otherwise or for
// text that is not numeric.
qint16 ValInt(const QString& text);

// The number at the start of the text, blanks within it skipped; 0 when it does not start with one.
double ValPrefix(const QString& text);
