// Profiler: the tree, the flat list, the label map and the period roll-over.
#include "diagnostics/Profiler.h"

#include "app/Clock.h"
#include "diagnostics/Console.h"

namespace kez {
namespace {

// Measures where time goes in nested code sections. A scope object registers its site on first
// entry, then enters it in a tree below the current node and makes sure a flat list has an entry;
// leaving adds the elapsed ticks and one call to both and moves back to the parent. One site can
// thus own several tree nodes but a single flat entry. All of it lives in one shared state, whose
// current node is the innermost open scope, so scopes must close in reverse order of opening.
struct ProfilerState {
    ProfilerNode root;
    ProfilerNode* current = &root;
    std::vector<ProfilerStats> globalList;
    std::map<std::uint32_t, std::string> nodeNames;
    std::uint32_t scopeCounter = 0;

    ProfilerState() { root.stats.id = 0xFFFFFFFFu; }
};

ProfilerState& State() {
    static ProfilerState state;
    return state;
}

void RollOver(ProfilerStats& stats) {
    // A counter section's lastTicks keeps growing across periods: 3 calls in one and 5 in the next
    // leave 8. Other sections replace the value each time.
    if (stats.id & kProfileCounter) {
        stats.lastTicks += static_cast<std::uint32_t>(stats.calls);
    } else {
        stats.lastTicks = stats.ticks;
    }
    stats.lastCalls = stats.calls;
    stats.ticks = 0;
    stats.calls = 0;
}

void RollOverBelow(ProfilerNode& node) {
    for (auto& child : node.children) {
        RollOver(child->stats);
        RollOverBelow(*child);
    }
}

}  // namespace

std::uint32_t ProfilerSystem::RegisterSite(const char* label) {
    ProfilerState& state = State();
    state.scopeCounter += 1;
    std::uint32_t id = state.scopeCounter | kProfileTree | kProfileGlobal;
    state.nodeNames[id] = label;
    return id;
}

void ProfilerSystem::AddNodeToHierarchy(std::uint32_t id) {
    ProfilerState& state = State();
    for (auto& child : state.current->children) {
        if (child->stats.id == id) {
            state.current = child.get();
            return;
        }
    }
    auto node = std::make_unique<ProfilerNode>();
    node->parent = state.current;
    node->stats.id = id;
    // Nodes are held by pointer, so growth of the vector leaves current and the children's parent
    // pointers valid.
    state.current->children.push_back(std::move(node));
    state.current = state.current->children.back().get();
}

void ProfilerSystem::AddNodeToGlobal(std::uint32_t id) {
    auto& list = State().globalList;
    for (const ProfilerStats& entry : list) {
        if (entry.id == id) return;
    }
    ProfilerStats entry;
    entry.id = id;
    list.push_back(entry);
}

void ProfilerSystem::DeleteNodeFromHierarchy(std::uint32_t id, std::uint32_t elapsed) {
    ProfilerState& state = State();
    // On a mismatch nothing is added and current stays where it is.
    if (state.current->stats.id != id) {
        Console::Print("Warning: Node mismatch in kez::ProfilerSystem::DeleteNodeFromHierarchy!");
        return;
    }
    state.current->stats.ticks += elapsed;
    state.current->stats.calls += 1;
    state.current = state.current->parent;
}

void ProfilerSystem::DeleteNodeFromGlobal(std::uint32_t id, std::uint32_t elapsed) {
    for (ProfilerStats& entry : State().globalList) {
        if (entry.id == id) {
            entry.ticks += elapsed;
            entry.calls += 1;
            return;
        }
    }
    Console::Print("Warning: Node mismatch in kez::ProfilerSystem::DeleteNodeFromGlobal!");
}

void ProfilerSystem::EndPeriod() {
    ProfilerState& state = State();
    ProfilerStats& root = state.root.stats;
    // The root is rolled over by hand: its id has the counter bit set, so RollOver would add up
    // calls instead of taking over the ticks.
    root.lastTicks = root.ticks;
    root.lastCalls = root.calls;
    root.ticks = 0;
    root.calls = 0;
    root.id = 0xFFFFFFFFu;
    RollOverBelow(state.root);
    for (ProfilerStats& entry : state.globalList) RollOver(entry);
}

const ProfilerNode& ProfilerSystem::Root() { return State().root; }
const ProfilerNode& ProfilerSystem::Current() { return *State().current; }
const std::vector<ProfilerStats>& ProfilerSystem::GlobalList() { return State().globalList; }
const std::map<std::uint32_t, std::string>& ProfilerSystem::NodeNames() { return State().nodeNames; }

ProfilerScope::ProfilerScope(std::uint32_t& siteId, const char* label) {
    if (siteId == 0) siteId = ProfilerSystem::RegisterSite(label);
    start = Clock::Ticks();
    id = siteId;
    if (id & kProfileTree) ProfilerSystem::AddNodeToHierarchy(id);
    if (id & kProfileGlobal) ProfilerSystem::AddNodeToGlobal(id);
}

ProfilerScope::~ProfilerScope() {
    // Unsigned subtraction survives one wrap of the tick count: entry at 0xFFFFFFF0 and exit at
    // 0x10 give 0x20.
    std::uint32_t elapsed = Clock::Ticks() - start;
    if (id & kProfileTree) ProfilerSystem::DeleteNodeFromHierarchy(id, elapsed);
    if (id & kProfileGlobal) ProfilerSystem::DeleteNodeFromGlobal(id, elapsed);
}

}  // namespace kez
