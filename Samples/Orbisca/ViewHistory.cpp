// The explorer's history of views.
#include "ViewHistory.h"

// Keeps two bounded stacks of places, newest at the back. A noted change pushes the view it left
// onto one and empties the other, while going back or forward pops from one and pushes the current
// place onto the other. Either move also ends a run, so the next change starts a new step.
void ViewHistory::Note(const View& before, const Plane& plane, Change change, std::uint32_t ticks,
                       std::uint32_t ticksPerSecond) {
    const bool goesOn = change == running && (change == Change::kPan || change == Change::kZoomKey);
    running = change;
    if (change == Change::kNone) return;
    // Unsigned subtraction stays right across one wrap of the clock: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ticks.
    const std::uint64_t sinceLastWheel = static_cast<std::uint32_t>(ticks - lastWheel);
    const bool wheelGoesOn = change == Change::kWheel && wheelRunning &&
                             sinceLastWheel * 1000 <= kWheelRunMilliseconds * std::uint64_t{ticksPerSecond};
    wheelRunning = change == Change::kWheel;
    // Set on other changes too, but read only while wheelRunning holds.
    lastWheel = ticks;
    if (goesOn || wheelGoesOn) return;
    later.clear();
    if (earlier.size() == kCapacity) earlier.pop_front();
    earlier.push_back({before, plane});
}

bool ViewHistory::Move(std::deque<Place>& from, std::deque<Place>& to, const View& current, const Plane& currentPlane,
                       View& view, Plane& plane) {
    running = Change::kNone;
    wheelRunning = false;
    if (from.empty()) return false;
    view = from.back().view;
    plane = from.back().plane;
    from.pop_back();
    if (to.size() == kCapacity) to.pop_front();
    to.push_back({current, currentPlane});
    return true;
}

bool ViewHistory::Back(const View& current, const Plane& currentPlane, View& view, Plane& plane) {
    return Move(earlier, later, current, currentPlane, view, plane);
}

bool ViewHistory::Forward(const View& current, const Plane& currentPlane, View& view, Plane& plane) {
    return Move(later, earlier, current, currentPlane, view, plane);
}
