// The serial program's deep pass: one step a pass, one point at a time; then the escaped points
// are dropped from the active list.
#include "DeepStep.h"
#include "PointField.h"

void PointField::IterateDeep() {
    DeepPoints& deepPoints = *deep;
    const ReferenceOrbit& reference = deepPoints.Reference();
    const std::uint32_t last = DeepReferenceLast();
    const deep_step::ReferenceValues<double> plainReference{reference.Pairs(), last};
    const deep_step::ReferenceValues<FloatExp> extendedReference{reference.ExtendedPairs(), last};
    std::uint32_t* counts = points.Counts();
    int escaped = 0;
    for (std::int32_t p = kPoints - 1; p >= kPoints - activeCount; --p) {
        const std::size_t i = static_cast<std::size_t>(activeList[p]);
        double zRe = 0, zIm = 0;
        if (deepPoints.view.extended) {
            DeepPointArrays<FloatExp>& x = deepPoints.extended;
            deep_step::Advance(x.dzRe[i], x.dzIm[i], deepPoints.index[i], x.dcRe[i], x.dcIm[i], extendedReference, 1,
                               zRe, zIm);
        } else {
            DeepPointArrays<double>& x = deepPoints.plain;
            deep_step::Advance(x.dzRe[i], x.dzIm[i], deepPoints.index[i], x.dcRe[i], x.dcIm[i], plainReference, 1,
                               zRe, zIm);
        }
        counts[i] += 1;
        const bool leaves = !(zIm * zIm + zRe * zRe < 4.0);  // NaN escapes too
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
