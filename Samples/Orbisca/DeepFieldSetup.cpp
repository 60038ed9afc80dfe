// Deep fields over exact views.
#include "DeepFieldSetup.h"

#include "kernels/perturbation/Nucleus.h"

#include <algorithm>

bool ReferenceServes(const ReferenceOrbit* reference, const ExactView& view, const Plane& plane) {
    return reference != nullptr && reference->OrbitPlane() == plane && reference->Precision() >= view.WorkingPrecision() &&
           (reference->Extended() || !view.NeedsExtendedExponent()) &&
           view.DistanceInHalfExtents(reference->PointRe(), reference->PointIm()) <= kReferenceReach;
}

namespace {

// The first of positions first + 0 .. first + 511 whose coordinate (a column's real part, a row's
// imaginary one) compares with `value` as `at` (>= 0 or > 0) asks; 512 where none does. The
// coordinate grows with the position.
template <class Compare>
int FirstGridPosition(const ExactView& view, double first, bool imaginary, double value, Compare at) {
    int low = 0, high = ExactView::kSide;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (at(view.CompareGridCoordinate(first + middle, imaginary, value))) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

}  // namespace

GridRun GridPointsInSet(const ExactView& view, const Plane& plane, double firstColumn, double firstRow) {
    GridRun run;
    if (plane.julia || (plane.formula != Formula::kMandelbrot && plane.formula != Formula::kBurningShip)) return run;
    auto atOrAbove = [](int sign) { return sign >= 0; };
    auto above = [](int sign) { return sign > 0; };
    const int row = FirstGridPosition(view, firstRow, true, 0.0, atOrAbove);
    if (row == ExactView::kSide || view.CompareGridCoordinate(firstRow + row, true, 0.0) != 0) return run;
    run.row = row;
    run.begin = FirstGridPosition(view, firstColumn, false, -2.0, above);
    run.end = std::max(run.begin, FirstGridPosition(view, firstColumn, false, 0.25, above));
    return run;
}

std::shared_ptr<ReferenceOrbit> NewReference(const ExactView& view, const Plane& plane, ReferencePoint where,
                                             std::uint32_t longestPeriod) {
    // With bits to spare, so that zooming further in keeps it a while; at a nucleus within the
    // view (a ball of the view's half-extent about its centre finds it) of a minibrot at least
    // eight grid spacings across, else at the centre.
    const mpfr_prec_t bits = view.WorkingPrecision() + 64;
    mpfr_t re, im;
    mpfr_init2(re, bits);
    mpfr_init2(im, bits);
    std::uint32_t period = 0;
    const FloatExp half = view.HalfExtentExp();
    if (where != ReferencePoint::kNucleus ||
        !FindNucleus(plane, view.Re(), view.Im(), half, half, half * (8.0 / PointField::kSide), longestPeriod, re, im,
                     period)) {
        mpfr_set(re, view.Re(), MPFR_RNDN);
        mpfr_set(im, view.Im(), MPFR_RNDN);
        period = 0;
    }
    auto reference = std::make_shared<ReferenceOrbit>(plane, re, im, bits, view.NeedsExtendedExponent(), 0, period);
    mpfr_clear(re);
    mpfr_clear(im);
    return reference;
}

void SetupDeepFieldOver(PointField& field, const ExactView& view, std::shared_ptr<ReferenceOrbit>& reference,
                        double firstColumn, double firstRow, ReferencePoint where, std::uint32_t longestPeriod) {
    if (!ReferenceServes(reference.get(), view, field.CurrentPlane())) {
        reference.reset();
        reference = NewReference(view, field.CurrentPlane(), where, longestPeriod);
    }
    DeepView deepView;
    deepView.reference = reference;
    deepView.extended = view.NeedsExtendedExponent();
    deepView.spacing = view.HalfExtentExp() * (2.0 / PointField::kSide);
    view.OffsetOfGridPoint(firstColumn, firstRow, reference->PointRe(), reference->PointIm(), deepView.leftOffset,
                           deepView.topOffset);
    deepView.inSet = GridPointsInSet(view, field.CurrentPlane(), firstColumn, firstRow);
    field.SetupDeepField(deepView);
}
