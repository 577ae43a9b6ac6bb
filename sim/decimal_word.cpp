/*
 * Checks the word by hand against the grammar and converts it only once the whole word has
 * matched, so strtod never sees the other spellings it would accept.
 */
#include "sim/decimal_word.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> readDecimalWord(std::string_view w)
{
    std::size_t i = 0;
    if (i < w.size() && w[i] == '-')
        ++i;
    std::size_t digits = 0;
    // Tells a written zero from an underflow: 0e5 is accepted as 0, while 1e-999 also converts to
    // 0 but is refused.
    bool nonzero = false;
    for (; i < w.size() && isDigit(w[i]); ++i, ++digits)
        nonzero = nonzero || w[i] != '0';
    if (i < w.size() && w[i] == '.')
        for (++i; i < w.size() && isDigit(w[i]); ++i, ++digits)
            nonzero = nonzero || w[i] != '0';
    // Refuses a lone "-", "." or "-.", while "5." and ".5" pass with one digit each.
    if (digits == 0)
        return std::nullopt;
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < w.size() && (w[j] == '+' || w[j] == '-'))
            ++j;
        const std::size_t first = j;
        while (j < w.size() && isDigit(w[j]))
            ++j;
        if (j == first)
            return std::nullopt;
        i = j;
    }
    if (i != w.size())
        return std::nullopt;
    // The word is now plain decimal, which strtod reads the same in the C
    // locale the driver runs in, rounded to nearest.
    const std::string s(w);
    const double v = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(v) || (v == 0 && nonzero))
        return std::nullopt;
    return v;
}
