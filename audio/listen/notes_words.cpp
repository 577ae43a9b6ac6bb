/*
 * Reads a line by cutting each word off the front of a view, so calls must follow the order of the
 * line's fields and a failed number is not read again.
 */
#include "audio/listen/notes_words.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string_view NotesWords::take()
{
    std::size_t i = 0;
    while (i < rest_.size() && space(rest_[i]))
        ++i;
    std::size_t j = i;
    while (j < rest_.size() && !space(rest_[j]))
        ++j;
    const auto word = rest_.substr(i, j - i);
    rest_ = rest_.substr(j);
    return word;
}

bool NotesWords::next(std::string& word)
{
    const auto w = take();
    if (w.empty())
        return false;
    word.assign(w);
    return true;
}

bool NotesWords::number(double& value)
{
    // The copy gives strtod the terminating null that a view into the line lacks.
    const std::string w(take());
    if (w.empty())
        return false;
    // Only the characters of a decimal number: no hexadecimal, no "inf" or "nan".
    for (const char c : w)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(w.c_str(), &end);
    // The whole word must be used up: "1.2.3" passes the character check, but strtod stops at its
    // second dot.
    if (end != w.c_str() + w.size() || errno == ERANGE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool NotesWords::done() const
{
    // Taking from a copy leaves this reader's place unchanged.
    NotesWords rest = *this;
    return rest.take().empty();
}
