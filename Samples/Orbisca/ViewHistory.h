// The views the explorer has shown, each with its plane, for going back (Backspace): every zoom,
// box, reset, change of plane and run of pans is one step back. A change that goes on frame after frame (a held arrow or zoom key)
// is one step however many frames it lasts.
#pragma once

#include "ExactView.h"
#include "formulas/Plane.h"

#include <cstddef>
#include <deque>

using View = ExactView;

class ViewHistory {
public:
    // Views kept; the oldest goes first.
    static constexpr std::size_t kCapacity = 256;

    // How a frame changed the view: not at all, by a pan, by a held zoom key, or in one go.
    enum class Change { kNone, kPan, kZoomKey, kStep };

    // Notes what a frame did to the view that was `before` it, in `plane`: the view before a
    // change is kept, except while a pan or a held zoom key goes on from the frame before.
    void Note(const View& before, const Plane& plane, Change change);
    // Takes the view before the last step and its plane; false when there is none.
    bool Back(View& view, Plane& plane);
    std::size_t Size() const { return places.size(); }

private:
    struct Place {
        View view;
        Plane plane;
    };
    std::deque<Place> places;
    Change running = Change::kNone;
};
