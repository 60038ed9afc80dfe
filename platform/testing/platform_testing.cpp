// Fault switches, the message-box record and the reset between test cases.
#include "dinput/device_feed.h"
#include "win32/platform_state.h"

#include <set>

namespace platform {
namespace {

std::set<testing::Fault>& ActiveFaults() {
    static std::set<testing::Fault> faults;
    return faults;
}

std::vector<std::string>& MessageBoxRecord() {
    static std::vector<std::string> record;
    return record;
}

}  // namespace

bool FaultActive(testing::Fault fault) { return ActiveFaults().count(fault) != 0; }

void RecordMessageBox(const std::string& caption, const std::string& text) {
    MessageBoxRecord().push_back(caption + "|" + text);
}

namespace testing {

void InjectFault(Fault fault, bool active) {
    if (active) {
        ActiveFaults().insert(fault);
    } else {
        ActiveFaults().erase(fault);
    }
}

const std::vector<std::string>& ShownMessageBoxes() { return MessageBoxRecord(); }

void Reset() {
    ActiveFaults().clear();
    MessageBoxRecord().clear();
    ClearMessageQueue();
    DestroyAllWindows();
    dinput::ResetFeed();
}

}  // namespace testing
}  // namespace platform
