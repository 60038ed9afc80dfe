// The next reference of a zoom that goes on inward, taken on a worker thread before a frame needs
// it. A reference serves views down to a depth (its precision, the doubles' range) and within a
// few half-extents of its point; once the view somewhat further in about the same centre would
// need a new one, its search (the nucleus found by the ball method and Newton's method in MPFR,
// some milliseconds at thousands of bits) starts on a worker, and the frame that comes to need a
// new reference takes that one ready-made instead of searching in the frame. Where the zoom is
// about to go below the doubles' range for the first time, the worker also makes the field's
// FloatExp arrays (16 MB, whose first writes cost tens of milliseconds on some machines).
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

    // What was made ahead: the reference (null where it does not serve the view shown), and the
    // field's FloatExp arrays where they were asked for and the view ahead lies below the
    // doubles' range (empty otherwise). Memory is slow to touch first, and a field makes those
    // arrays only when it first goes below that range.
    struct Made {
        std::shared_ptr<ReferenceOrbit> reference;
        DeepPointArrays<FloatExp> extendedArrays;
    };

    ReferenceAhead() = default;
    ReferenceAhead(const ReferenceAhead&) = delete;
    ReferenceAhead& operator=(const ReferenceAhead&) = delete;
    ~ReferenceAhead();  // waits for a search still running

    // Where `current` will not serve the view kAheadFactor further in about `view`'s centre,
    // starts taking that view's reference (at `where`) on a worker, with the FloatExp arrays where
    // `arraysWanted`; unless one is being taken or waits to be taken already.
    void LookAhead(const ExactView& view, const Plane& plane, const ReferenceOrbit* current, ReferencePoint where,
                   std::uint32_t longestPeriod, bool arraysWanted = false);
    // What was made ahead, its reference only where it serves `view` in `plane` (one that does not
    // is dropped). A search still running is waited for where it is of this plane and about this
    // view's centre (it started earlier than a new one would), and otherwise left to finish.
    Made Take(const ExactView& view, const Plane& plane);

private:
    std::future<Made> search;
    ExactView ahead;  // the view it is taken for
    Plane plane;
};
