// The next reference of a zoom that goes on inward, taken on a worker thread before a frame needs
// it. A reference serves views down to a depth (its precision, the doubles' range) and within a
// few half-extents of its point; once the view somewhat further in about the same centre would
// need a new one, its search (the nucleus found by the ball method and Newton's method in MPFR,
// some milliseconds at thousands of bits) starts on a worker, and the frame that comes to need a
// new reference takes that one ready-made instead of searching in the frame.
#pragma once

#include "DeepFieldSetup.h"

#include <future>
#include <memory>

class ReferenceAhead {
public:
    // The view looked ahead to: the half-extent times this (some 34 steps of the zoom keys further
    // in). A reference found for it serves every view on the way there: nearer the centre than
    // any of them needs, more precise, and with FloatExp values where any of them needs them.
    static constexpr double kAheadFactor = 1.0 / 256;

    ReferenceAhead() = default;
    ReferenceAhead(const ReferenceAhead&) = delete;
    ReferenceAhead& operator=(const ReferenceAhead&) = delete;
    ~ReferenceAhead();  // waits for a search still running

    // Where `current` will not serve the view kAheadFactor further in about `view`'s centre,
    // starts taking that view's reference (at `where`) on a worker; unless one is being taken or
    // waits to be taken already.
    void LookAhead(const ExactView& view, const Plane& plane, const ReferenceOrbit* current, ReferencePoint where,
                   std::uint32_t longestPeriod);
    // The reference taken ahead, where it serves `view` in `plane`; null where there is none that
    // does (one that does not is dropped). A search still running is waited for where it is of
    // this plane and about this view's centre (it started earlier than a new one would), and
    // otherwise left to finish.
    std::shared_ptr<ReferenceOrbit> Take(const ExactView& view, const Plane& plane);

private:
    std::future<std::shared_ptr<ReferenceOrbit>> search;
    ExactView ahead;  // the view it is taken for
    Plane plane;
};
