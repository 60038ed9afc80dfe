// Decimal numbers of any length read into MPFR, every digit kept.
#pragma once

#include <mpfr.h>

#include <string>

// Sets `value` to the decimal `text` at a precision that keeps every digit (about 3.33 bits a
// digit, and some to spare; at least `leastBits`, for a number such as 0.3 that no binary
// fraction holds) where `everyDigit`, else at the value's own precision; false where the text is
// not a finite decimal number as a whole.
bool ReadDecimal(const std::string& text, mpfr_ptr value, bool everyDigit = true, mpfr_prec_t leastBits = 64);
