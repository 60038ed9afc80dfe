// The explorer's history of views.
#include "ViewHistory.h"

void ViewHistory::Note(const View& before, Change change) {
    const bool goesOn = change == running && (change == Change::kPan || change == Change::kZoomKey);
    running = change;
    if (change == Change::kNone || goesOn) return;
    if (views.size() == kCapacity) views.pop_front();
    views.push_back(before);
}

bool ViewHistory::Back(View& view) {
    running = Change::kNone;
    if (views.empty()) return false;
    view = views.back();
    views.pop_back();
    return true;
}
