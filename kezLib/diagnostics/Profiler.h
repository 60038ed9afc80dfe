// The hierarchical profiler: scopes opened at labelled code sites add their elapsed ticks and
// calls to a tree that follows the nesting and to a flat list with one entry per site; once per
// second EndPeriod turns the running totals into last-period values. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez {

// Identifier bits of a scope site.
constexpr std::uint32_t kProfileTree = 0x80000000u;
constexpr std::uint32_t kProfileGlobal = 0x40000000u;
constexpr std::uint32_t kProfileCounter = 0x20000000u;

// The counters of one section.
struct ProfilerStats {
    std::uint32_t ticks = 0;      // ticks summed in the current period
    std::int32_t calls = 0;       // scope exits in the current period
    std::uint32_t lastTicks = 0;  // ticks of the last period (counter sections: calls so far)
    std::int32_t lastCalls = 0;   // calls of the last period
    std::uint32_t id = 0;         // the section's scope identifier
};

// One node of the tree; children in the order they were first entered.
struct ProfilerNode {
    ProfilerNode* parent = nullptr;
    ProfilerStats stats;
    std::vector<std::unique_ptr<ProfilerNode>> children;
};

class ProfilerSystem {
public:
    // Gives a site its identifier at its first entry and registers the label.
    static std::uint32_t RegisterSite(const char* label);
    // Enters the node `id` below the current node, creating it when new.
    static void AddNodeToHierarchy(std::uint32_t id);
    // Makes sure the flat list has an entry for `id`.
    static void AddNodeToGlobal(std::uint32_t id);
    // Leaves the current node, adding the elapsed ticks and one call.
    static void DeleteNodeFromHierarchy(std::uint32_t id, std::uint32_t elapsed);
    // Adds the elapsed ticks and one call to the flat-list entry of `id`.
    static void DeleteNodeFromGlobal(std::uint32_t id, std::uint32_t elapsed);
    // Closes a period: current totals become last-period values and start again from zero.
    static void EndPeriod();

    // Read access for the views.
    static const ProfilerNode& Root();
    static const ProfilerNode& Current();
    static const std::vector<ProfilerStats>& GlobalList();
    static const std::map<std::uint32_t, std::string>& NodeNames();
};

// An open scope: takes a tick reading at entry and reports the elapsed ticks at exit.
class ProfilerScope {
public:
    ProfilerScope(std::uint32_t& siteId, const char* label);
    ~ProfilerScope();
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    std::uint32_t start;
    std::uint32_t id;
};

}  // namespace kez

#define KEZ_PROFILE_JOIN2(a, b) a##b
#define KEZ_PROFILE_JOIN(a, b) KEZ_PROFILE_JOIN2(a, b)
// Opens a profiler scope with `label` until the end of the enclosing block.
#define KEZ_PROFILE_SCOPE(label)                                          \
    static std::uint32_t KEZ_PROFILE_JOIN(kezProfileSite, __LINE__) = 0; \
    kez::ProfilerScope KEZ_PROFILE_JOIN(kezProfileScope, __LINE__)(      \
        KEZ_PROFILE_JOIN(kezProfileSite, __LINE__), label)
