// The linear maps of a reference orbit, built level by level as the orbit grows.
#include "JumpTable.h"

#include "formulas/FormulaJacobian.h"
#include "formulas/Formulas.h"

#include <algorithm>
#include <cmath>

namespace {

// |Z|^2 below this: a point within a map's radius of Z is inside the escape circle.
constexpr double kInsideNorm = 4.0 - 0x1p-30;

// p = q r.
void Multiply(const double q[4], const double r[4], double p[4]) {
    p[0] = q[0] * r[0] + q[1] * r[2];
    p[1] = q[0] * r[1] + q[1] * r[3];
    p[2] = q[2] * r[0] + q[3] * r[2];
    p[3] = q[2] * r[1] + q[3] * r[3];
}

// The map of x's steps then y's; `joinInside` tells whether the value between them is inside.
LinearJump Merge(const LinearJump& x, const LinearJump& y, bool joinInside, const FloatExp& dcMax) {
    LinearJump both;
    Multiply(y.a, x.a, both.a);
    Multiply(y.a, x.b, both.b);
    for (int k = 0; k < 4; ++k) both.b[k] += y.b[k];
    // Radii and stretches are Euclidean; a point is tested with |dz.re| + |dz.im|, which is at least
    // its Euclidean size.
    const FloatExp room = y.extendedRadius - FloatExp(Stretch(x.b)) * dcMax;
    const double stretch = Stretch(x.a);
    both.extendedRadius = FloatExp{};
    if (joinInside && room.m > 0 && std::isfinite(stretch) && stretch > 0) {
        both.extendedRadius = room * (1 / stretch);
        if (MagnitudeLess(x.extendedRadius, both.extendedRadius)) both.extendedRadius = x.extendedRadius;
    }
    // Also where a product overflowed: no map.
    if (!std::isfinite(both.a[0] + both.a[1] + both.a[2] + both.a[3] + both.b[0] + both.b[1] + both.b[2] + both.b[3])) {
        both.extendedRadius = FloatExp{};
    }
    both.radius = both.extendedRadius.ToDouble();
    return both;
}

// The step of formula F from the value at `m` as a map: the Jacobian there and dc, valid where the
// step is its linear part.
template <class F>
LinearJump StepAt(const double* pairs, std::size_t m) {
    const FormulaJacobian j = F::Derivative(pairs[2 * m], pairs[2 * m + 1]);
    LinearJump step{{j.reRe, j.reIm, j.imRe, j.imIm}, {1, 0, 0, 1}, 0, FloatExp{}};
    step.radius = F::LinearRadius(pairs[2 * m], pairs[2 * m + 1]);
    step.extendedRadius = FloatExp(step.radius);
    return step;
}

// A loop shorter than this gains too little from a round map to be worth making.
constexpr std::size_t kShortestRound = 32;

}  // namespace

void JumpTable::Reset(const ReferenceOrbit* next, const FloatExp& nextDcMax) {
    orbit = next;
    dcMax = nextDcMax;
    levels.clear();
    radii.clear();
    views.clear();
    roundFrom = roundLength = 0;
    tails.clear();
}

bool JumpTable::Inside(std::size_t at) const {
    const double* pairs = orbit->Pairs();
    return pairs[2 * at] * pairs[2 * at] + pairs[2 * at + 1] * pairs[2 * at + 1] < kInsideNorm;
}

void JumpTable::CatchUp() {
    if (orbit) WithFormula(orbit->OrbitPlane().formula, [&](auto formula) { CatchUpWith<decltype(formula)>(); });
}

template <class F>
void JumpTable::CatchUpWith() {
    // Maps end at most at the orbit's last stored value but one.
    const std::size_t length = orbit->Length();
    if (length < 3) return;
    const std::size_t steps = length - 3;  // level-0 maps from m = 1 .. length - 3
    const double* pairs = orbit->Pairs();
    if (levels.empty()) levels.emplace_back(), radii.emplace_back();
    std::vector<LinearJump>& single = levels[0];
    single.reserve(steps);
    for (std::size_t from = single.size(); from < steps; ++from) {
        single.push_back(StepAt<F>(pairs, from + 1));
        radii[0].push_back(single.back().radius);
    }
    for (std::size_t level = 1; levels[level - 1].size() >= 2; ++level) {
        if (levels.size() == level) levels.emplace_back(), radii.emplace_back();
        const std::vector<LinearJump>& below = levels[level - 1];
        std::vector<LinearJump>& maps = levels[level];
        for (std::size_t j = maps.size(); 2 * j + 1 < below.size(); ++j) {
            const std::size_t join = 1 + (2 * j + 1) * (std::size_t{1} << (level - 1));
            maps.push_back(Merge(below[2 * j], below[2 * j + 1], Inside(join), dcMax));
            radii[level].push_back(maps.back().radius);
        }
    }
    views.clear();
    for (std::size_t level = 0; level < levels.size(); ++level) {
        views.push_back({levels[level].data(), radii[level].data(), static_cast<std::uint32_t>(levels[level].size())});
    }
    if (roundLength == 0 && orbit->KeepsDifferenceAtEnd()) MakeRound<F>();
}

template <class F>
void JumpTable::MakeRound() {
    // The orbit has ended: every level map from 1 up to the last value but one is there.
    const std::size_t last = orbit->Length() - 1;
    const std::size_t from = std::max<std::size_t>(orbit->LoopStart(), 1);
    if (last < from + kShortestRound) return;
    LinearJump total{};
    std::size_t m = from;
    auto append = [&](const LinearJump& next) { total = m == from ? next : Merge(total, next, Inside(m), dcMax); };
    while (m + 1 < last) {
        // The longest level map from m (its span divides m - 1) that ends by the last value but one.
        std::size_t level = std::min<std::size_t>(levels.size() - 1, m == 1 ? 31 : __builtin_ctzll(m - 1));
        while (level > 0 && (m + (std::size_t{1} << level) > last - 1 || ((m - 1) >> level) >= levels[level].size())) {
            --level;
        }
        append(levels[level][(m - 1) >> level]);
        m += std::size_t{1} << level;
    }
    const LinearJump lastStep = StepAt<F>(orbit->Pairs(), last - 1);
    append(lastStep);
    round = total;
    roundFrom = static_cast<std::uint32_t>(from);
    roundLength = static_cast<std::uint32_t>(last - from);
    // The tails from the last step back: the tail from m is the step from m (levels[0] holds the
    // steps from 1 to the last value but two), then the tail from m + 1.
    tails.assign(last - 1 - from, LinearJump{});
    tails.back() = lastStep;
    for (std::size_t m = last - 2; m > from; --m) {
        tails[m - from - 1] = Merge(levels[0][m - 1], tails[m - from], Inside(m + 1), dcMax);
    }
}
