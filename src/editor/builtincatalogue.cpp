/*
 * Strips a code, tries it as a rounded number against ranges and, if that fails, as exact text
 * against two lists, so a number outside the ranges can still match.
 */
#include "editor/builtincatalogue.h"

#include "util/numeric.h"
#include "util/text.h"

#include <algorithm>
#include <optional>

namespace {

template <std::size_t N> bool listed(const std::array<std::u16string_view, N>& list, const QString& s)
{
    return std::any_of(list.begin(), list.end(), [&](std::u16string_view c) { return QStringView(c) == s; });
}

} // namespace

bool IsBuiltInBendType(const QString& code)
{
    const QString s = StripLeadingNuls(StripTrailingNuls(code));
    if (const std::optional<double> value = NumericValue(s)) {
        // Compared as a real number, so that a value beyond 16 bits cannot wrap into a range.
        const double n = RoundHalfEven(*value);
        // A fraction counts by its rounded value: 72.5 gives 72 and matches, 27.5 gives 28 and
        // does not.
        for (const BuiltInNumberRange& r : BuiltInBendTypeCatalogue::numbers) {
            if (n >= r.first && n <= r.last)
                return true;
        }
    }
    return listed(BuiltInBendTypeCatalogue::codes, s) || listed(BuiltInBendTypeCatalogue::letterCodes, s);
}
