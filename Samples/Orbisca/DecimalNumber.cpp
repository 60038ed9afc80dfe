// Decimal numbers of any length read into MPFR.
#include "DecimalNumber.h"

#include <algorithm>

bool ReadDecimal(const std::string& text, mpfr_ptr value, bool everyDigit, mpfr_prec_t leastBits) {
    if (everyDigit) {
        mpfr_set_prec(value, std::max<mpfr_prec_t>(leastBits, static_cast<mpfr_prec_t>(text.size() * 10 / 3 + 64)));
    }
    char* end = nullptr;
    mpfr_strtofr(value, text.c_str(), &end, 10, MPFR_RNDN);
    return !text.empty() && end == text.c_str() + text.size() && mpfr_number_p(value);
}
