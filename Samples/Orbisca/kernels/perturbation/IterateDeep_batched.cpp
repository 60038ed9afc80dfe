// The batched program's deep pass: six steps a pass, over the workers; then the escaped points
// are dropped from the active list.
#include "DeepPass.h"
#include "DeepStep.h"
#include "PointField.h"

namespace {

// The pass one point at a time, with formula F on differences of type T (FloatExp ones, and a
// Julia set's).
template <class F, bool kJulia, class T>
int PointByPointRange(const DeepPassArgs& args, const deep_step::Orbits<T>& orbits, DeepPointArrays<T>& points,
                      int begin, int end) {
    auto advance = [&](int p) {
        const std::size_t i = static_cast<std::size_t>(args.list[p]);
        double zRe = 0, zIm = 0;
        deep_step::Advance<F, kJulia>(points.dzRe[i], points.dzIm[i], args.index[i], points.dcRe[i], points.dcIm[i],
                                      orbits, args.steps, zRe, zIm);
        const bool escaped =
            deep_step::Escaped<kJulia>(zRe, zIm, orbits, args.index[i], points.dzRe[i], points.dzIm[i]);
        return deep_pass::Finish(args, p, zRe, zIm, escaped);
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
    const int first = kPoints - activeCount;
    const bool extended = deepPoints.view.extended, julia = plane.julia;
    const DeepPassArgs args{activeList.get(),
                            deepPoints.plain.dcRe.data(),
                            deepPoints.plain.dcIm.data(),
                            deepPoints.plain.dzRe.data(),
                            deepPoints.plain.dzIm.data(),
                            deepPoints.index.data(),
                            points.Counts(),
                            deepPoints.leaving.data(),
                            deepPoints.leavingZRe.data(),
                            deepPoints.leavingZIm.data(),
                            DeepOrbits<double>(),
                            DeepOrbits<FloatExp>(),
                            PointStorage::kStepsPerPass};
    const int escaped = WithFormula(plane.formula, [&](auto formula) {
        using F = decltype(formula);
        if (extended) {
            return julia ? PointByPointRange<F, true>(args, args.extendedReference, deepPoints.extended, first, kPoints)
                         : PointByPointRange<F, false>(args, args.extendedReference, deepPoints.extended, first, kPoints);
        }
        if (julia) return PointByPointRange<F, true>(args, args.reference, deepPoints.plain, first, kPoints);
        return ChosenDeepPass(plane.formula)(args, first, kPoints);
    });
    FinishDeepPass(escaped);
}
