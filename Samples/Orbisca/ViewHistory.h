// The views the explorer has shown, for going back (Backspace): every zoom, box, reset and run
// of pans is one step back. A change that goes on frame after frame (a held arrow or zoom key)
// is one step however many frames it lasts.
#pragma once

#include "ExactView.h"

#include <cstddef>
#include <deque>

using View = ExactView;

class ViewHistory {
public:
    // Views kept; the oldest goes first.
    static constexpr std::size_t kCapacity = 256;

    // How a frame changed the view: not at all, by a pan, by a held zoom key, or in one go.
    enum class Change { kNone, kPan, kZoomKey, kStep };

    // Notes what a frame did to the view that was `before` it: the view before a change is kept,
    // except while a pan or a held zoom key goes on from the frame before.
    void Note(const View& before, Change change);
    // Takes the view before the last step; false when there is none.
    bool Back(View& view);
    std::size_t Size() const { return views.size(); }

private:
    std::deque<View> views;
    Change running = Change::kNone;
};
