// Sets a field up over a deep view: a reference orbit at the nucleus of the largest minibrot about
// the view's centre, else at the centre (or the one given, where it still serves), and every grid
// point's offset from it.
#pragma once

#include "ExactView.h"
#include "PointField.h"

#include <memory>

// A reference serves views whose centre lies within this many half-extents of it; farther, the
// differences it leaves are no longer small, and a new one is taken.
constexpr double kReferenceReach = 2.0;

// Whether `reference` serves `view` in `plane`: of that plane, near enough, precise enough, with
// FloatExp values where the view needs them.
bool ReferenceServes(const ReferenceOrbit* reference, const ExactView& view, const Plane& plane);

// The longest period looked for (unless the caller says): the search costs as many steps in MPFR.
constexpr std::uint32_t kLongestNucleusPeriod = 20000;

// The grid points, of a field whose grid point (0, 0) is the view's grid point (firstColumn,
// firstRow), that never escape and so need no iterating: in the parameter plane of z^2 + c, the
// row exactly on the real axis, its points with c in (-2, 1/4]. There the orbit of 0 stays real and
// within (-2, 2) for ever (in [c, c^2 + c] for c <= 0, below 1/2 above), though most of these
// points are drawn into no cycle and would neither escape nor settle. The tip c = -2 itself
// reaches |z| = 2 and counts as escaped. The Burning Ship's orbit of a real c is the same (its
// absolute values change nothing while Im z = 0). None in other planes.
GridRun GridPointsInSet(const ExactView& view, const Plane& plane, double firstColumn, double firstRow);

// Where a new reference is taken: at a nucleus within the view where there is one (the default),
// or at the view's centre.
enum class ReferencePoint { kNucleus, kCentre };

// A new reference for `view` in `plane`, taken where `where` says, with bits to spare for views
// further in.
std::shared_ptr<ReferenceOrbit> NewReference(const ExactView& view, const Plane& plane, ReferencePoint where,
                                             std::uint32_t longestPeriod = kLongestNucleusPeriod);

// Sets `field` up as a deep field in its current plane whose grid point (0, 0) is the view's grid
// point (firstColumn, firstRow) (the explorer's field: the view itself; an export's tile: its place
// in the picture), taking `reference` where it serves and replacing it where not.
void SetupDeepFieldOver(PointField& field, const ExactView& view, std::shared_ptr<ReferenceOrbit>& reference,
                        double firstColumn = 0, double firstRow = 0, ReferencePoint where = ReferencePoint::kNucleus,
                        std::uint32_t longestPeriod = kLongestNucleusPeriod);
