// The exact view: navigation steps in MPFR.
#include "ExactView.h"

#include "DecimalNumber.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

constexpr mpfr_prec_t kHalfExtentBits = 53;
constexpr int kSpacingShift = 8;  // spacing = half-extent * 2 / 512 = half-extent / 2^8

// An MPFR number for the length of a scope.
struct Scratch {
    mpfr_t value;
    explicit Scratch(mpfr_prec_t bits) { mpfr_init2(value, bits); }
    ~Scratch() { mpfr_clear(value); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

// The binary exponent of x, with 0 taken as far below anything.
long ExponentOf(mpfr_srcptr x) { return mpfr_zero_p(x) ? -(1L << 40) : static_cast<long>(mpfr_get_exp(x)); }

FloatExp ToFloatExp(mpfr_srcptr x) {
    if (mpfr_zero_p(x)) return FloatExp{};
    long exponent = 0;
    const double mantissa = mpfr_get_d_2exp(&exponent, x, MPFR_RNDN);
    return FloatExp::Of(mantissa, exponent);
}

std::string Text(mpfr_srcptr x, int digits) {
    char* text = nullptr;
    if (mpfr_asprintf(&text, "%.*Rg", digits, x) < 0 || text == nullptr) return "?";
    std::string result = text;
    mpfr_free_str(text);
    return result;
}

}  // namespace

ExactView::ExactView() {
    mpfr_init2(re, kHalfExtentBits);
    mpfr_init2(im, kHalfExtentBits);
    mpfr_init2(half, kHalfExtentBits);
    mpfr_set_zero(re, 1);
    mpfr_set_zero(im, 1);
    mpfr_set_ui(half, 1, MPFR_RNDN);
}

ExactView::ExactView(double centreX, double centreY, double halfExtent) : ExactView() {
    mpfr_set_d(re, centreX, MPFR_RNDN);
    mpfr_set_d(im, centreY, MPFR_RNDN);
    mpfr_set_d(half, halfExtent, MPFR_RNDN);
}

ExactView::ExactView(const ExactView& other) : ExactView() { *this = other; }

ExactView& ExactView::operator=(const ExactView& other) {
    if (this == &other) return *this;
    mpfr_set_prec(re, mpfr_get_prec(other.re));
    mpfr_set_prec(im, mpfr_get_prec(other.im));
    mpfr_set(re, other.re, MPFR_RNDN);
    mpfr_set(im, other.im, MPFR_RNDN);
    mpfr_set(half, other.half, MPFR_RNDN);
    return *this;
}

ExactView::~ExactView() {
    mpfr_clear(re);
    mpfr_clear(im);
    mpfr_clear(half);
}

bool ExactView::FromText(const std::string& reText, const std::string& imText, const std::string& halfText,
                         ExactView& view, std::string& error) {
    // A centre keeps every decimal digit (about 3.33 bits a digit, and some to spare); the
    // half-extent is rounded once, to its 53 bits.
    auto read = [&error](const std::string& text, const char* what, mpfr_ptr value, bool everyDigit) {
        if (!ReadDecimal(text, value, everyDigit)) {
            error = std::string(what) + " \"" + text + "\" is not a decimal number";
            return false;
        }
        return true;
    };
    ExactView result;
    if (!read(reText, "the centre's real part", result.re, true) ||
        !read(imText, "the centre's imaginary part", result.im, true) ||
        !read(halfText, "the half-extent", result.half, false)) {
        return false;
    }
    if (mpfr_sgn(result.half) <= 0) {
        error = "the half-extent \"" + halfText + "\" is not above 0";
        return false;
    }
    view = result;
    return true;
}

std::string ExactView::LimitMet() const {
    const double halfExtent = HalfExtent();
    if (!(std::fabs(CentreX()) + halfExtent <= kPlaneEdge && std::fabs(CentreY()) + halfExtent <= kPlaneEdge)) {
        return "edge of the plane";
    }
    if (HalfExtentExponent() <= kFinestExponent) return "deepest zoom supported (half-extent 1e-1000)";
    return std::string();
}

double ExactView::CentreX() const { return mpfr_get_d(re, MPFR_RNDN); }
double ExactView::CentreY() const { return mpfr_get_d(im, MPFR_RNDN); }
double ExactView::HalfExtent() const { return mpfr_get_d(half, MPFR_RNDN); }
FloatExp ExactView::HalfExtentExp() const { return ToFloatExp(half); }

bool ExactView::NeedsPerturbation() const {
    const double halfExtent = HalfExtent();
    if (!(halfExtent >= 1e-300)) return true;
    const double spacing = halfExtent * 2 / kSide;
    const double largest = std::max(std::fabs(CentreX()), std::fabs(CentreY())) + halfExtent;
    return spacing < 4096 * DBL_EPSILON * largest;
}

bool ExactView::NeedsExtendedExponent() const { return mpfr_cmp_ui_2exp(half, 1, -1005 + kSpacingShift) < 0; }

mpfr_prec_t ExactView::WorkingPrecision() const {
    const long largest = std::max({ExponentOf(re), ExponentOf(im), ExponentOf(half)});
    const long spacing = ExponentOf(half) - kSpacingShift;
    return std::max<mpfr_prec_t>(64, static_cast<mpfr_prec_t>(largest - spacing + 64));
}

void ExactView::KeepPrecision() {
    const mpfr_prec_t bits = WorkingPrecision();
    if (mpfr_get_prec(re) < bits) mpfr_prec_round(re, bits, MPFR_RNDN);
    if (mpfr_get_prec(im) < bits) mpfr_prec_round(im, bits, MPFR_RNDN);
}

void ExactView::Spacing(mpfr_ptr spacing) const { mpfr_div_2ui(spacing, half, kSpacingShift, MPFR_RNDN); }

void ExactView::Pan(int dx, int dy) {
    KeepPrecision();
    Scratch step(kHalfExtentBits + 32);
    Spacing(step.value);
    mpfr_mul_si(step.value, step.value, dx, MPFR_RNDN);
    mpfr_add(re, re, step.value, MPFR_RNDN);
    Spacing(step.value);
    mpfr_mul_si(step.value, step.value, dy, MPFR_RNDN);
    mpfr_add(im, im, step.value, MPFR_RNDN);
}

void ExactView::ScaleHalfExtent(double factor) {
    mpfr_mul_d(half, half, factor, MPFR_RNDN);
    KeepPrecision();
}

void ExactView::DivideHalfExtent(double divisor) {
    mpfr_div_d(half, half, divisor, MPFR_RNDN);
    KeepPrecision();
}

void ExactView::LimitHalfExtent(double largest) {
    if (mpfr_cmp_d(half, largest) > 0) mpfr_set_d(half, largest, MPFR_RNDN);
}

void ExactView::ZoomToBox(int x0, int y0, int x1, int y1) {
    KeepPrecision();
    // The box's centre lies (x0 + x1) / 2 - 256 spacings from the view's centre.
    Scratch step(kHalfExtentBits + 32);
    Spacing(step.value);
    mpfr_mul_si(step.value, step.value, x0 + x1 - kSide, MPFR_RNDN);
    mpfr_div_2ui(step.value, step.value, 1, MPFR_RNDN);
    mpfr_add(re, re, step.value, MPFR_RNDN);
    Spacing(step.value);
    mpfr_mul_si(step.value, step.value, y0 + y1 - kSide, MPFR_RNDN);
    mpfr_div_2ui(step.value, step.value, 1, MPFR_RNDN);
    mpfr_add(im, im, step.value, MPFR_RNDN);
    Spacing(step.value);
    mpfr_mul_si(step.value, step.value, x1 - x0, MPFR_RNDN);
    mpfr_div_2ui(half, step.value, 1, MPFR_RNDN);
    KeepPrecision();
}

void ExactView::ZoomAbout(int px, int py, double factor) {
    KeepPrecision();
    // The point (px, py) lies d spacings from the centre before and after: the centre moves by
    // d * (old spacing - new spacing).
    Scratch before(kHalfExtentBits + 32), after(kHalfExtentBits + 32), shift(2 * kHalfExtentBits + 64);
    Spacing(before.value);
    ScaleHalfExtent(factor);
    Spacing(after.value);
    mpfr_sub(shift.value, before.value, after.value, MPFR_RNDN);
    Scratch move(2 * kHalfExtentBits + 96);
    mpfr_mul_si(move.value, shift.value, px - kSide / 2, MPFR_RNDN);
    mpfr_add(re, re, move.value, MPFR_RNDN);
    mpfr_mul_si(move.value, shift.value, py - kSide / 2, MPFR_RNDN);
    mpfr_add(im, im, move.value, MPFR_RNDN);
}

void ExactView::OffsetOfGridPoint(double column, double row, mpfr_srcptr otherRe, mpfr_srcptr otherIm,
                                  FloatExp& offsetRe, FloatExp& offsetIm) const {
    const mpfr_prec_t bits = std::max({mpfr_get_prec(re), mpfr_get_prec(im), mpfr_get_prec(otherRe),
                                       mpfr_get_prec(otherIm), WorkingPrecision()}) + 16;
    Scratch step(kHalfExtentBits + 32), sum(bits);
    auto offset = [&](mpfr_srcptr centre, mpfr_srcptr other, double position) {
        Spacing(step.value);
        mpfr_mul_d(step.value, step.value, position - kSide / 2, MPFR_RNDN);
        mpfr_sub(sum.value, centre, other, MPFR_RNDN);
        mpfr_add(sum.value, sum.value, step.value, MPFR_RNDN);
        return ToFloatExp(sum.value);
    };
    offsetRe = offset(re, otherRe, column);
    offsetIm = offset(im, otherIm, row);
}

int ExactView::CompareGridCoordinate(double position, bool imaginary, double value) const {
    // The step from the centre: a 53-bit half-extent times a multiple of 1/2 below 2^12, exact.
    Scratch step(kHalfExtentBits + 32);
    Spacing(step.value);
    mpfr_mul_d(step.value, step.value, position - kSide / 2, MPFR_RNDN);
    // centre + step - value has the sign of centre - (value - step); that difference is taken
    // with bits from the larger exponent down to the lower of the two last bits, so it too is exact.
    long high = ExponentOf(step.value), low = high - static_cast<long>(mpfr_get_prec(step.value));
    if (value != 0) {
        high = std::max(high, std::ilogb(value) + 1L);
        low = std::min(low, std::ilogb(value) - 52L);
    }
    Scratch target(mpfr_zero_p(step.value) ? kHalfExtentBits : static_cast<mpfr_prec_t>(high - low + 2));
    mpfr_d_sub(target.value, value, step.value, MPFR_RNDN);
    return mpfr_cmp(imaginary ? im : re, target.value);
}

double ExactView::DistanceInHalfExtents(mpfr_srcptr otherRe, mpfr_srcptr otherIm) const {
    Scratch difference(std::max({mpfr_get_prec(re), mpfr_get_prec(im), mpfr_get_prec(otherRe), mpfr_get_prec(otherIm)}));
    double distance = 0;
    for (const auto& [centre, other] : {std::pair{re, otherRe}, std::pair{im, otherIm}}) {
        mpfr_sub(difference.value, centre, other, MPFR_RNDN);
        mpfr_div(difference.value, difference.value, half, MPFR_RNDN);
        distance = std::max(distance, std::fabs(mpfr_get_d(difference.value, MPFR_RNDN)));
    }
    return distance;
}

int ExactView::LocatingDigits(mpfr_srcptr value) const {
    const long magnitude = ExponentOf(value);
    const long spacing = ExponentOf(half) - kSpacingShift;
    if (magnitude <= spacing) return 6;
    return std::max(6, static_cast<int>(std::ceil((magnitude - spacing) * 0.30103)) + 2);
}

bool ExactView::NeedsMoreDigits() const { return LocatingDigits(re) > 6 || LocatingDigits(im) > 6; }

int ExactView::FullDigits() const {
    const mpfr_prec_t bits = std::max(mpfr_get_prec(re), mpfr_get_prec(im));
    return std::max(17, static_cast<int>(std::ceil(static_cast<double>(bits) * 0.30103)) + 1);
}

std::string ExactView::CentreText() const {
    const int digits = FullDigits();
    return CentreReText(digits) + " " + CentreImText(digits);
}

std::string ExactView::LocationText() const { return CentreText() + " " + HalfExtentText(17); }

std::string ExactView::CentreReText(int digits) const { return Text(re, digits); }
std::string ExactView::CentreImText(int digits) const { return Text(im, digits); }
std::string ExactView::HalfExtentText(int digits) const { return Text(half, digits); }

std::string ExactView::GridPointText(int column, int row, bool imaginary) const {
    Scratch point(WorkingPrecision() + 16), step(kHalfExtentBits + 32);
    Spacing(step.value);
    mpfr_mul_si(step.value, step.value, (imaginary ? row : column) - kSide / 2, MPFR_RNDN);
    mpfr_add(point.value, imaginary ? im : re, step.value, MPFR_RNDN);
    return Text(point.value, LocatingDigits(point.value));
}

std::string ExactView::ZoomText() const {
    Scratch zoom(kHalfExtentBits);
    mpfr_d_div(zoom.value, 1.3, half, MPFR_RNDN);
    return Text(zoom.value, 6);
}

bool ExactView::operator==(const ExactView& other) const {
    return mpfr_equal_p(re, other.re) && mpfr_equal_p(im, other.im) && mpfr_equal_p(half, other.half);
}
