// Profiler: tree and flat list bookkeeping, the period roll-over and the mismatch warnings.
// Elapsed times come from the virtual counter, moved by hand.
#include "diagnostics/Console.h"
#include "diagnostics/Profiler.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using kez::ProfilerNode;
using kez::ProfilerStats;
using kez::ProfilerSystem;

namespace {

// Carried from test to test and only ever increased, so the counter never runs backwards between
// them.
std::uint64_t virtualNow = 1000;
void Advance(std::uint64_t ticks) {
    virtualNow += ticks;
    platform::testing::SetVirtualCounter(virtualNow);
}

// Nodes carry an identifier, not a label, so the name is looked up in NodeNames. Returns the first
// match among the direct children, or null.
const ProfilerNode* FindChild(const ProfilerNode& parent, const std::string& label) {
    for (const auto& child : parent.children) {
        auto name = ProfilerSystem::NodeNames().find(child->stats.id);
        if (name != ProfilerSystem::NodeNames().end() && name->second == label) return child.get();
    }
    return nullptr;
}

// Returns the last entry with this label, or null. Every identifier in the list needs a registered
// name when this runs, since at() throws for one without.
const ProfilerStats* FindGlobal(const std::string& label) {
    const ProfilerStats* found = nullptr;
    for (const ProfilerStats& entry : ProfilerSystem::GlobalList()) {
        if (ProfilerSystem::NodeNames().at(entry.id) == label) found = &entry;
    }
    return found;
}

// Called from both OuterA and OuterB, this single site gives one flat entry but a separate tree
// node under each parent.
void Inner(std::uint64_t ticks) {
    KEZ_PROFILE_SCOPE("ProfTest.Inner");
    Advance(ticks);
}

void OuterA() {
    KEZ_PROFILE_SCOPE("ProfTest.OuterA");
    Advance(1);
    Inner(10);
    Inner(20);
}

void OuterB() {
    KEZ_PROFILE_SCOPE("ProfTest.OuterB");
    Inner(5);
}

// Every test starts on the virtual counter, so elapsed ticks are exactly what Advance adds.
class ProfilerTest : public ::testing::Test {
protected:
    // Installs the virtual counter at its present value without moving time.
    void SetUp() override { Advance(0); }
};

// Exists so that there is a site which is never entered; its label must not turn up among the
// registered names.
[[maybe_unused]] void NeverCalled() { KEZ_PROFILE_SCOPE("ProfTest.NeverReached"); }

TEST_F(ProfilerTest, TreeFollowsNestingAndTheFlatListSumsEverySite) {
    OuterA();
    OuterB();
    const ProfilerNode* a = FindChild(ProfilerSystem::Root(), "ProfTest.OuterA");
    const ProfilerNode* b = FindChild(ProfilerSystem::Root(), "ProfTest.OuterB");
    ASSERT_TRUE(a && b);
    const ProfilerNode* innerOfA = FindChild(*a, "ProfTest.Inner");
    const ProfilerNode* innerOfB = FindChild(*b, "ProfTest.Inner");
    ASSERT_TRUE(innerOfA && innerOfB);
    EXPECT_NE(innerOfA, innerOfB) << "one section under two parents is two nodes";
    EXPECT_EQ(a->children.size(), 1u) << "repeated runs count in the same node";
    EXPECT_EQ(innerOfA->stats.calls, 2);
    EXPECT_EQ(innerOfA->stats.ticks, 30u);
    EXPECT_EQ(innerOfB->stats.calls, 1);
    // A parent's time includes its children: 1 + 10 + 20 = 31.
    EXPECT_EQ(a->stats.ticks, 31u);

    const ProfilerStats* inner = FindGlobal("ProfTest.Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->calls, 3);
    // The flat entry adds up the site's runs under both parents: 10 + 20 + 5 = 35 ticks in three
    // calls.
    EXPECT_EQ(inner->ticks, 35u);
    // The mask keeps the top three bits. The result has the upper two set and the third, the
    // counter flag, clear.
    EXPECT_EQ(inner->id & 0xE0000000u, 0xC0000000u) << "tree and flat list, never a counter";

    // Until the first period closes, nothing has last-period values.
    EXPECT_EQ(innerOfA->stats.lastTicks, 0u);
    EXPECT_EQ(inner->lastCalls, 0);

    // Closing the period moves the running values into the last-period fields and zeroes them, in
    // the tree and the flat list alike. The pointers taken above still refer to the same entries.
    ProfilerSystem::EndPeriod();
    EXPECT_EQ(innerOfA->stats.lastTicks, 30u);
    EXPECT_EQ(innerOfA->stats.lastCalls, 2);
    EXPECT_EQ(innerOfA->stats.ticks, 0u);
    EXPECT_EQ(innerOfA->stats.calls, 0);
    EXPECT_EQ(inner->lastTicks, 35u);
    EXPECT_EQ(inner->calls, 0);

    // An empty period leaves zeros behind.
    ProfilerSystem::EndPeriod();
    EXPECT_EQ(innerOfA->stats.lastTicks, 0u);
    EXPECT_EQ(innerOfA->stats.lastCalls, 0);
    EXPECT_EQ(&ProfilerSystem::Current(), &ProfilerSystem::Root());
}

TEST_F(ProfilerTest, SitesGetIdentifiersAtFirstEntryOnly) {
    for (const auto& entry : ProfilerSystem::NodeNames()) {
        EXPECT_NE(entry.second, "ProfTest.NeverReached");
    }
    std::uint32_t first = 0, second = 0;
    // Four entries in all, but the second pass reuses the identifiers of the first, so two names
    // are expected.
    for (int run = 0; run < 2; ++run) {
        { KEZ_PROFILE_SCOPE("ProfTest.SameLabel"); }
        { KEZ_PROFILE_SCOPE("ProfTest.SameLabel"); }
    }
    int sites = 0;
    for (const auto& entry : ProfilerSystem::NodeNames()) {
        if (entry.second != "ProfTest.SameLabel") continue;
        (sites == 0 ? first : second) = entry.first;
        ++sites;
    }
    EXPECT_EQ(sites, 2) << "two sites with one label are two sections";
    EXPECT_NE(first, second);
}

TEST_F(ProfilerTest, ScopeClosesWhenAnExceptionPassesThrough) {
    try {
        KEZ_PROFILE_SCOPE("ProfTest.Throwing");
        Advance(7);
        // Unwinding destroys the scope object, which closes the section with the 7 ticks spent so
        // far and makes the root current again.
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(&ProfilerSystem::Current(), &ProfilerSystem::Root());
    EXPECT_EQ(FindGlobal("ProfTest.Throwing")->ticks, 7u);
}

TEST_F(ProfilerTest, MismatchedExitsAreReportedAndCountNothing) {
    std::uint32_t outer = ProfilerSystem::RegisterSite("ProfTest.Outer");
    std::uint32_t stray = ProfilerSystem::RegisterSite("ProfTest.Stray");
    // Opened by hand, since a scope object would always pair its own exit and leave no way to send
    // a wrong one.
    ProfilerSystem::AddNodeToHierarchy(outer);
    const ProfilerNode* open = &ProfilerSystem::Current();

    ProfilerSystem::DeleteNodeFromHierarchy(stray, 99);
    EXPECT_EQ(Console::GetLine(0), "Warning: Node mismatch in kez::ProfilerSystem::DeleteNodeFromHierarchy!");
    EXPECT_EQ(&ProfilerSystem::Current(), open) << "current stays where it is";
    EXPECT_EQ(open->stats.ticks, 0u);

    ProfilerSystem::DeleteNodeFromGlobal(stray, 99);
    EXPECT_EQ(Console::GetLine(0), "Warning: Node mismatch in kez::ProfilerSystem::DeleteNodeFromGlobal!");

    // The matching exit still works after the stray ones: it adds its 4 ticks, none of the
    // rejected 99, and leaves the root current for later tests.
    ProfilerSystem::DeleteNodeFromHierarchy(outer, 4);
    EXPECT_EQ(&ProfilerSystem::Current(), &ProfilerSystem::Root());
    EXPECT_EQ(open->stats.ticks, 4u);
}

TEST_F(ProfilerTest, CounterSectionsKeepARunningTotalOfCalls) {
    // Built by hand instead of through RegisterSite, so the entry is found by its identifier
    // below, not by a label.
    const std::uint32_t id = 0x7FFu | kez::kProfileGlobal | kez::kProfileCounter;
    ProfilerSystem::AddNodeToGlobal(id);
    // Searches the list anew at each use. It throws when nothing matches, because a reference
    // cannot report absence as a null pointer would.
    auto entry = [&]() -> const ProfilerStats& {
        for (const ProfilerStats& stats : ProfilerSystem::GlobalList()) {
            if (stats.id == id) return stats;
        }
        throw std::logic_error("no entry");
    };
    // For a counter the elapsed value of 100 is ignored and each exit adds one to the ticks.
    for (int i = 0; i < 3; ++i) ProfilerSystem::DeleteNodeFromGlobal(id, 100);
    ProfilerSystem::EndPeriod();
    EXPECT_EQ(entry().lastCalls, 3);
    EXPECT_EQ(entry().lastTicks, 3u);
    for (int i = 0; i < 2; ++i) ProfilerSystem::DeleteNodeFromGlobal(id, 100);
    ProfilerSystem::EndPeriod();
    EXPECT_EQ(entry().lastCalls, 2);
    // The call count restarts with each period but the ticks do not: 3 from the first period plus
    // 2 from this one make 5.
    EXPECT_EQ(entry().lastTicks, 5u);
}

}  // namespace
