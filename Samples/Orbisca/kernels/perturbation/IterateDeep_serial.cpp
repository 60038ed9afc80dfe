// The serial program's deep pass: one step a pass, one point at a time; then the escaped points
// are dropped from the active list.
#include "DeepStep.h"
#include "PointField.h"

void PointField::IterateDeep() {
    DeepPoints& deepPoints = *deep;
    const ReferenceOrbit& reference = deepPoints.Reference();
    const deep_step::ReferenceValues<double> plainReference = DeepReferenceValues(reference.Pairs());
    const deep_step::ReferenceValues<FloatExp> extendedReference = DeepReferenceValues(reference.ExtendedPairs());
    std::uint32_t* counts = points.Counts();
    int escaped = 0;
    for (std::int32_t p = kPoints - 1; p >= kPoints - activeCount; --p) {
        const std::size_t i = static_cast<std::size_t>(activeList[p]);
        double zRe = 0, zIm = 0;
        std::uint32_t& n = deepPoints.index[i];
        bool leaves = false;
        if (deepPoints.view.extended) {
            DeepPointArrays<FloatExp>& x = deepPoints.extended;
            deep_step::Advance(x.dzRe[i], x.dzIm[i], n, x.dcRe[i], x.dcIm[i], extendedReference, 1, zRe, zIm);
            leaves = deep_step::Escaped(zRe, zIm, extendedReference, n, x.dzRe[i], x.dzIm[i]);
        } else {
            DeepPointArrays<double>& x = deepPoints.plain;
            deep_step::Advance(x.dzRe[i], x.dzIm[i], n, x.dcRe[i], x.dcIm[i], plainReference, 1, zRe, zIm);
            leaves = deep_step::Escaped(zRe, zIm, plainReference, n, x.dzRe[i], x.dzIm[i]);
        }
        counts[i] += 1;
        deepPoints.leaving[static_cast<std::size_t>(p)] = leaves ? 1 : 0;
        if (leaves) {
            counts[i] |= kEscaped;
            deepPoints.leavingZRe[static_cast<std::size_t>(p)] = zRe;
            deepPoints.leavingZIm[static_cast<std::size_t>(p)] = zIm;
            escaped += 1;
        }
    }
    FinishDeepPass(escaped);
}
