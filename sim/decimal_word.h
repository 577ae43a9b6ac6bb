#pragma once

#include <optional>
#include <string_view>

// Reads one whole word of a command as a decimal number: an optional minus,
// digits with an optional point (at least one digit), and an optional
// exponent (e or E, an optional sign, digits). Nothing else is a number: no
// plus sign, spaces, hexadecimal, "inf" or "nan". The value is the nearest
// double; a word whose value would round to infinity, or whose nonzero
// digits would round to zero, is not a number either. It needs no
// floating-point std::from_chars, which some standard libraries lack.
std::optional<double> readDecimalWord(std::string_view word);
