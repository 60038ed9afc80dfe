// The explorer's history of views.
#include "ViewHistory.h"

void ViewHistory::Note(const View& before, const Plane& plane, Change change) {
    const bool goesOn = change == running && (change == Change::kPan || change == Change::kZoomKey);
    running = change;
    if (change == Change::kNone || goesOn) return;
    if (places.size() == kCapacity) places.pop_front();
    places.push_back({before, plane});
}

bool ViewHistory::Back(View& view, Plane& plane) {
    running = Change::kNone;
    if (places.empty()) return false;
    view = places.back().view;
    plane = places.back().plane;
    places.pop_back();
    return true;
}
