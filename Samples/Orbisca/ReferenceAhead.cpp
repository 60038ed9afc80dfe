// Deep references taken ahead of the zoom, on a worker thread.
#include "ReferenceAhead.h"

#include <chrono>

ReferenceAhead::~ReferenceAhead() {
    if (search.valid()) search.wait();
}

void ReferenceAhead::LookAhead(const ExactView& view, const Plane& currentPlane, const ReferenceOrbit* current,
                               ReferencePoint where, std::uint32_t longestPeriod) {
    if (search.valid()) return;
    ExactView next = view;
    next.ScaleHalfExtent(kAheadFactor);
    if (ReferenceServes(current, next, currentPlane)) return;
    ahead = next;
    plane = currentPlane;
    // The worker has copies of its own of the view and the plane.
    search = std::async(std::launch::async, [next, currentPlane, where, longestPeriod] {
        return NewReference(next, currentPlane, where, longestPeriod);
    });
}

std::shared_ptr<ReferenceOrbit> ReferenceAhead::Take(const ExactView& view, const Plane& viewPlane) {
    if (!search.valid()) return nullptr;
    const bool ready = search.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (!ready && !(plane == viewPlane && view.DistanceInHalfExtents(ahead.Re(), ahead.Im()) <= kReferenceReach)) {
        return nullptr;
    }
    std::shared_ptr<ReferenceOrbit> reference = search.get();
    return ReferenceServes(reference.get(), view, viewPlane) ? reference : nullptr;
}
