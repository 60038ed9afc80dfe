// Linear maps over many steps of a reference orbit, so that a point far from escaping crosses
// thousands of steps in a few (the bilinear approximation of deep-zoom renderers). While a
// point's difference dz is small against the reference's Z, a step is its linear part,
//   dz_{m+1} = J(Z_m) dz_m + dc,
// to within kLinearTolerance (each formula's LinearRadius says how small); two such maps make
// one, dz_{m+2l} = A_y (A_x dz_m + B_x dc) + B_y dc, valid where dz_m is within the first's
// radius and its image within the second's:
//   r = min(r_x, (r_y - |B_x| max|dc|) / |A_x|).
// Level k holds the maps of 2^k steps from m = 1 + j 2^k (Z_0 = 0 of a parameter plane has no
// linear part), merged from level k - 1. A map never spans a value where the reference lies near
// the escape circle (|Z|^2 >= 4 - 2^-30): within one, |z| = |Z + dz| stays below 2, so the
// escapes a point could meet inside a jump are none, and skipping them changes no count. Nor does
// a map end at the orbit's last stored value, where a point continues as the orbit's end says,
// but one: where the orbit ends on a loop (a nucleus's), the round map carries a point from the
// loop's start (or Z_1, past Z_0 = 0) to the last value in one jump, merged from the level maps
// that the aligned levels would take one after the other and the step onto the last value; the
// move that takes it lands as a step onto that value does (DeepStep.h). A point that follows the
// loop then crosses a round in two moves where the levels need five or more. Its tail maps do the
// same from every later index of the loop, merged from the end back one step at a time: every call
// of many ends its points at its last pass, wherever in the round that lies, and the next call
// starts them there, where the levels allow only short jumps at first (a level's maps begin one
// past the multiples of their span); from there the levels take some ten jumps to the loop's end,
// a tail one.
//
// The radii hold for every point whose |dc| is at most the table's max|dc|: a table serves the
// views it was built for and any narrower one. It grows with its orbit, a piece per call. Radii
// are kept as FloatExp too, for the views below the doubles' range (there a map whose stretch
// leaves the doubles' range is left out: the shorter ones cover its steps).
#pragma once

#include "FloatExp.h"
#include "ReferenceOrbit.h"
#include "ScaledDifference.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// dz' = A dz + B dc as real 2 x 2 matrices (row by row: re from re, re from im, im from re, im
// from im), valid where |dz| < radius; a point tests |dz.re| + |dz.im|, never less than |dz|.
struct LinearJump {
    double a[4];
    double b[4];
    double radius;             // 0 where it lies below the doubles' range
    FloatExp extendedRadius;   // the same to any size

    bool Holds(double size) const { return size < radius; }
    bool Holds(const FloatExp& size) const { return MagnitudeLess(size, extendedRadius); }
    bool Holds(const ScaledDifference& dz) const {
        return radius >= ScaledDifference::kLeastRadius ? dz.Below(radius) : Holds(dz.Size());
    }
};

class JumpTable {
public:
    // Forgets every map; the next CatchUp builds the maps of `orbit` for points with |dc| <= dcMax.
    void Reset(const ReferenceOrbit* orbit, const FloatExp& dcMax);
    // Adds the maps that the orbit's values computed since the last call make possible.
    void CatchUp();

    const ReferenceOrbit* Orbit() const { return orbit; }
    const FloatExp& DcMax() const { return dcMax; }

    // The longest map from index m of at most `steps` steps that holds for a point whose
    // |dz.re| + |dz.im| is `size` (a double or FloatExp, or the scaled difference itself); its
    // length in `length`. Null where not even one step is linear.
    template <class Size>
    [[gnu::always_inline]] const LinearJump* Longest(std::uint32_t m, std::uint32_t steps, const Size& size,
                                                     std::uint32_t& length) const {
        if (m == 0 || steps == 0) return nullptr;
        if (m == roundFrom && roundLength != 0 && steps >= roundLength && round.Holds(size)) {
            length = roundLength;
            return &round;
        }
        if (m > roundFrom && m - roundFrom <= tails.size()) {
            const LinearJump& tail = tails[m - roundFrom - 1];
            const std::uint32_t tailLength = roundFrom + roundLength - m;
            if (steps >= tailLength && tail.Holds(size)) {
                length = tailLength;
                return &tail;
            }
        }
        const std::uint32_t from = m - 1;
        // A size in doubles is tested against the levels' radii alone, which lie close together.
        auto holds = [&](const LevelView& view, std::uint32_t j) {
            if constexpr (std::is_same_v<Size, double>) {
                return size < view.radii[j];
            } else {
                return view.maps[j].Holds(size);
            }
        };
        const LevelView* view = views.data();
        if (views.empty() || from >= view[0].count || !holds(view[0], from)) return nullptr;
        // The longest map that may start at `from`: its span divides it, and fits the steps.
        const std::uint32_t aligned = from == 0 ? 31u : static_cast<std::uint32_t>(__builtin_ctz(from));
        const std::uint32_t fits = 31u - static_cast<std::uint32_t>(__builtin_clz(steps));
        const std::size_t highest = std::min<std::size_t>({aligned, fits, views.size() - 1});
        // A longer map never has a larger radius than the shorter one it starts with.
        std::size_t level = 1;
        for (; level <= highest; ++level) {
            const std::uint32_t j = from >> level;
            if (j >= view[level].count || !holds(view[level], j)) break;
        }
        --level;
        length = std::uint32_t{1} << level;
        return &view[level].maps[from >> level];
    }

private:
    template <class F>
    void CatchUpWith();
    // Makes the round and tail maps of an orbit that has ended on a loop, once its levels are complete.
    template <class F>
    void MakeRound();
    // Whether the orbit's value at `at` lies inside the escape circle by a margin.
    bool Inside(std::size_t at) const;

    // A level as Longest reads it: its maps, their radii and how many; renewed as the levels grow.
    struct LevelView {
        const LinearJump* maps;
        const double* radii;
        std::uint32_t count;
    };

    const ReferenceOrbit* orbit = nullptr;
    FloatExp dcMax;
    std::vector<std::vector<LinearJump>> levels;
    // Each level's radii again, by themselves: a point asks one radius a level, and eight of them
    // share a cache line where eight maps need eleven.
    std::vector<std::vector<double>> radii;
    // The levels side by side, so that a question reads one line of them, not two vectors a level.
    std::vector<LevelView> views;
    // The round map from index roundFrom, roundLength steps to the orbit's last value (0: none).
    LinearJump round{};
    std::uint32_t roundFrom = 0, roundLength = 0;
    // The loop's tail maps: from each index m after roundFrom to the orbit's last value, at
    // tails[m - roundFrom - 1] (none where there is no round map).
    std::vector<LinearJump> tails;
};

// The tables of a deep field's reference: for the points' start orbit and for the orbit they
// rebase to (one and the same in a parameter plane: `rebase` is then left empty). The reference is
// kept while its tables are.
struct JumpTables {
    std::shared_ptr<const ReferenceOrbit> reference;
    JumpTable start, rebase;
};
