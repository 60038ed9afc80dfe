// The batched program's deep pass: six steps a pass, over the workers; then the escaped points
// are dropped from the active list.
#include "DeepPass.h"
#include "DeepStep.h"
#include "PointField.h"

namespace {

// The FloatExp pass, one point at a time.
int ExtendedRange(const DeepPassArgs& args, int begin, int end) {
    const deep_step::ReferenceValues<FloatExp> reference{args.extendedReference, args.escapeMargins,
                                                         args.referenceLast, args.referenceLoopStart,
                                                         args.referenceKeepsDifference};
    auto advance = [&](int p) {
        const std::size_t i = static_cast<std::size_t>(args.list[p]);
        double zRe = 0, zIm = 0;
        deep_step::Advance(args.extendedDzRe[i], args.extendedDzIm[i], args.index[i], args.extendedDcRe[i],
                           args.extendedDcIm[i], reference, args.steps, zRe, zIm);
        return deep_pass::Finish(args, p, zRe, zIm);
    };
    int escaped = 0;
    if (end - begin > deep_pass::kParallelPoints) {
#pragma omp parallel for schedule(dynamic, 256) reduction(+ : escaped)
        for (int p = begin; p < end; ++p) escaped += advance(p);
    } else {
        for (int p = begin; p < end; ++p) escaped += advance(p);
    }
    return escaped;
}

}  // namespace

void PointField::IterateDeep() {
    DeepPoints& deepPoints = *deep;
    const ReferenceOrbit& reference = deepPoints.Reference();
    const int first = kPoints - activeCount;
    const bool extended = deepPoints.view.extended;
    const DeepPassArgs args{activeList.get(),
                            deepPoints.plain.dcRe.data(),
                            deepPoints.plain.dcIm.data(),
                            deepPoints.plain.dzRe.data(),
                            deepPoints.plain.dzIm.data(),
                            deepPoints.extended.dcRe.data(),
                            deepPoints.extended.dcIm.data(),
                            deepPoints.extended.dzRe.data(),
                            deepPoints.extended.dzIm.data(),
                            deepPoints.index.data(),
                            points.Counts(),
                            deepPoints.leaving.data(),
                            deepPoints.leavingZRe.data(),
                            deepPoints.leavingZIm.data(),
                            reference.Pairs(),
                            extended ? reference.ExtendedPairs() : nullptr,
                            reference.EscapeMargins(),
                            DeepReferenceLast(),
                            reference.LoopStart(),
                            reference.KeepsDifferenceAtEnd(),
                            PointStorage::kStepsPerPass};
    const int escaped = extended ? ExtendedRange(args, first, kPoints) : ChosenDeepPass()(args, first, kPoints);
    FinishDeepPass(escaped);
}
