// The views the explorer has shown, each with its plane, for going back (Backspace) and forward
// again (Shift+Backspace, Ctrl+Y): every zoom, box, reset, change of plane and run of pans is one
// step. A change that goes on frame after frame (a held arrow or zoom key) is one step however
// many frames it lasts, and so are wheel notches that follow each other within half a second.
#pragma once

#include "ExactView.h"
#include "formulas/Plane.h"

#include <cstddef>
#include <cstdint>
#include <deque>

using View = ExactView;

class ViewHistory {
public:
    // Views kept each way; the oldest goes first.
    static constexpr std::size_t kCapacity = 256;
    // Wheel notches closer than this are one step.
    static constexpr std::uint64_t kWheelRunMilliseconds = 500;

    // How a frame changed the view: not at all, by a pan, by a held zoom key, by the wheel, or in
    // one go.
    enum class Change { kNone, kPan, kZoomKey, kWheel, kStep };

    // Notes what a frame at `ticks` of the clock (`ticksPerSecond`; they may wrap) did to the view that was `before` it, in `plane`: the
    // view before a change is kept (and the views gone back from are forgotten), except while a
    // pan or a held zoom key goes on from the frame before, or the wheel turns again within
    // kWheelRunMilliseconds of its last notch with no other change between.
    void Note(const View& before, const Plane& plane, Change change, std::uint32_t ticks, std::uint32_t ticksPerSecond);
    // Takes the view before the last step and its plane, keeping the `current` one to go forward
    // to; false when there is none.
    bool Back(const View& current, const Plane& currentPlane, View& view, Plane& plane);
    // Takes the view last gone back from and its plane, keeping the `current` one to go back to;
    // false when there is none.
    bool Forward(const View& current, const Plane& currentPlane, View& view, Plane& plane);
    std::size_t Size() const { return earlier.size(); }
    std::size_t ForwardSize() const { return later.size(); }

private:
    struct Place {
        View view;
        Plane plane;
    };
    // Moves the view of `from`'s newest place out, keeping `current` in `to`; a run of changes
    // ends there.
    bool Move(std::deque<Place>& from, std::deque<Place>& to, const View& current, const Plane& currentPlane,
              View& view, Plane& plane);
    std::deque<Place> earlier, later;
    Change running = Change::kNone;
    bool wheelRunning = false;  // the last change was a wheel notch, at lastWheel
    std::uint32_t lastWheel = 0;
};
