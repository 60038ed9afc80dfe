// Deep references taken ahead of the zoom, on a worker thread.
#include "ReferenceAhead.h"

#include <chrono>

ReferenceAhead::~ReferenceAhead() {
    // wait() needs a valid future, and there is none before the first search or after Take has
    // collected one.
    if (search.valid()) search.wait();
}

void ReferenceAhead::LookAhead(const ExactView& view, const Plane& currentPlane, const ReferenceOrbit* current,
                               ReferencePoint where, std::uint32_t longestPeriod, bool arraysWanted) {
    // The future stays valid until Take collects it, finished or not, so `ahead` and `plane` are
    // overwritten only when no search depends on them.
    if (search.valid()) return;
    ExactView next = view;
    next.ScaleHalfExtent(kAheadFactor);
    if (ReferenceServes(current, next, currentPlane)) return;
    ahead = next;
    plane = currentPlane;
    const bool arrays = arraysWanted && next.NeedsExtendedExponent();
    // The worker has copies of its own of the view and the plane.
    search = std::async(std::launch::async, [next, currentPlane, where, longestPeriod, arrays] {
        Made made;
        made.reference = NewReference(next, currentPlane, where, longestPeriod);
        if (arrays) made.extendedArrays.Allocate(static_cast<std::size_t>(PointField::kPoints));
        return made;
    });
}

ReferenceAhead::Made ReferenceAhead::Take(const ExactView& view, const Plane& viewPlane) {
    if (!search.valid()) return {};
    // A zero wait only polls; a running search for another plane or a centre out of reach stays
    // pending for a later call.
    const bool ready = search.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (!ready && !(plane == viewPlane && view.DistanceInHalfExtents(ahead.Re(), ahead.Im()) <= kReferenceReach)) {
        return {};
    }
    // get() empties the future, so LookAhead can start again, and rethrows what the worker threw.
    // The arrays are returned even where the reference is dropped.
    Made made = search.get();
    if (!ReferenceServes(made.reference.get(), view, viewPlane)) made.reference.reset();
    return made;
}
