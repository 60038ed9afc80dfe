// Deep views: the field follows each point as its difference from a reference orbit, and its
// escape counts are those of a direct iteration of the same c in MPFR at the zoom's bits + 64,
// whether the passes run one at a time, many at once over the reference's linear maps, or many
// single passes in one call.
// Every field here is thinned to a sample of points (the others marked escaped by hand), so that
// the deepest views stay quick.
#include "DeepFieldSetup.h"
#include "OrbiscaApp.h"
#include "input/Input.h"
#include "formulas/Mandelbrot.h"
#include "support/ExactOrbit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testsupport::Exact;

// How a test runs its passes: one call a pass, or calls of many (as many as have run, so that the
// calls end at ever other counts) over linear maps or as single passes, or all of them in one call
// over maps (an export's calls are as long as their work allows), or calls of a few single passes
// in vectors and a few over maps by turns, as the explorer's frames and a zoom's fast start may
// mix them (each kind takes up the points where the other left them).
enum class Calls { kOneAtATime, kManyOverMaps, kManySingle, kAllInOneOverMaps, kByTurns };

void RunDeepPasses(PointField& field, std::int64_t passes, Calls calls) {
    constexpr std::int64_t kPassesATurn = 5;
    for (bool overMaps = false;; overMaps = !overMaps) {
        const std::int64_t ran = field.iterationCount / PointStorage::kStepsPerPass;
        if (ran >= passes || field.activeCount == 0) return;
        const std::int64_t many = calls == Calls::kAllInOneOverMaps ? passes
                                  : calls == Calls::kByTurns       ? kPassesATurn
                                                                   : std::max<std::int64_t>(ran, 1);
        const auto batch =
            static_cast<std::uint32_t>(calls != Calls::kOneAtATime ? std::min(passes - ran, many) : 1);
        if (const std::size_t needed = field.DeepReferenceNeeded(batch)) {
            field.DeepReference()->Extend(needed);
        } else if (batch == 1) {
            field.IterateOrbisca();
        } else if (calls == Calls::kManyOverMaps || calls == Calls::kAllInOneOverMaps ||
                   (calls == Calls::kByTurns && overMaps)) {
            field.IterateDeepPasses(batch);
        } else {
            field.IterateDeepSinglePasses(batch);
        }
    }
}

constexpr int kSide = PointField::kSide;
constexpr testsupport::Kernel kKernel =
    PointStorage::kZStartsAtC ? testsupport::Kernel::Batched : testsupport::Kernel::Serial;

// The direct count of grid point (column, row) of the view centre (re, im), half-extent as
// the view holds it, over `passes` passes.
std::uint32_t ExactGridCount(const char* re, const char* im, const char* half, int column, int row,
                             std::uint32_t passes) {
    // The zoom's bits (those of the grid spacing, half / 256) and 64 more.
    const int decimalExponent = std::atoi(std::strchr(half, 'e') + 1);
    const mpfr_prec_t bits = static_cast<mpfr_prec_t>(-decimalExponent * 3.33 + 8 + 64 + 8);
    // c itself exactly as the view's grid has it (a point at -2 + i y lies on the escape circle
    // after one step, so a rounding of c by 2^-200 would move its count).
    const mpfr_prec_t cBits = bits + 256;
    Exact h(half, 53), cRe(re, cBits), cIm(im, cBits), step(cBits);
    // c = centre + (position - 256) * 2h / 512
    mpfr_mul_si(step.value, h.value, column - kSide / 2, MPFR_RNDN);
    mpfr_div_2ui(step.value, step.value, 8, MPFR_RNDN);
    mpfr_add(cRe.value, cRe.value, step.value, MPFR_RNDN);
    mpfr_mul_si(step.value, h.value, row - kSide / 2, MPFR_RNDN);
    mpfr_div_2ui(step.value, step.value, 8, MPFR_RNDN);
    mpfr_add(cIm.value, cIm.value, step.value, MPFR_RNDN);
    return testsupport::ExactEscapeCount(kKernel, cRe.value, cIm.value, bits, passes);
}

struct DeepCase {
    const char* name;
    const char* re;
    const char* im;
    const char* half;
    bool extended;               // below the doubles' range
    ReferenceOrbit::End end;     // how the reference at the centre ends
    std::uint32_t steps;         // iterations run (in passes of the kernel)
    std::size_t lengthBound = 0;  // the reference cut short at this many values (0: as the machine allows)
};

void PrintTo(const DeepCase& deepCase, std::ostream* out) { *out << deepCase.name; }

using End = ReferenceOrbit::End;

// Around c = i (whose orbit falls on a repelling cycle) points escape after a few hundred steps
// at any depth. A centre off i escapes too, so its reference ends early and the points that
// outlive it continue from its start; the centre i itself falls on a cycle of exact values, so
// its reference is periodic. Beside the period-20 minibrot at -1.99990000551853827867722...,
// the orbits of the points near it pass close to 0 every 20 steps while the reference's (outside
// it) does not: there they continue from the reference's start. At the tip -2 the reference is
// 0, -2, 2, 2, ...: it lies on the escape circle for ever, and the points beside it follow it
// with differences far below what a double resolves of 2. Far out, the reference ends at Z_1,
// where the batched kernel's points start. A reference cut short (at c = i, and
// at the minibrot's nucleus, where it settles on its cycle) still serves points that run far past
// the cut, since it ends on a repeat.
const DeepCase kCases[] = {
    {"OffI_1em20", "5e-21", "1.000000000000000000002", "1e-20", false, End::kEscaped, 2400},
    {"AtI_1em60", "0", "1", "1e-60", false, End::kPeriodic, 2400},
    {"OffI_1em280", "-4e-280", "1", "1e-280", false, End::kEscaped, 2400},
    {"OffI_1em600_extended", "2e-600", "1", "1e-600", true, End::kEscaped, 2400},
    {"BesideMinibrot_1em15", "-1.99990000551853767867722495218", "1e-16", "1e-15", false, End::kEscaped, 1800},
    {"Tip_1em11", "-2", "0", "1e-11", false, End::kPeriodic, 1200},
    {"Tip_1em20", "-2", "0", "1e-20", false, End::kPeriodic, 1200},
    {"Tip_1em200", "-2", "0", "1e-200", false, End::kPeriodic, 1200},
    {"Tip_1em400_extended", "-2", "0", "1e-400", true, End::kPeriodic, 1200},
    {"FarOut_1em20", "4.5", "0.5", "1e-20", false, End::kEscaped, 60},
    {"AtICutShort_1em60", "0", "1", "1e-60", false, End::kPeriodic, 2400, 100},
    {"AtNucleusCutShort_6em16", "-1.99990000551853827867722495218047294", "0", "6e-16", false, End::kPeriodic, 12000,
     1010},
};

class DeepZoomTest : public ::testing::TestWithParam<DeepCase> {
protected:
    void SetUp() override {
        std::memset(Input::keys, 0, sizeof Input::keys);
        app.Init(1, nullptr);
        // These views are about references at their centres (rebasing, the tip, a cut): not at a
        // nucleus nearby.
        app.referencePoint = ReferencePoint::kCentre;
    }
    void Show(const char* re, const char* im, const char* half) {
        ExactView view;
        std::string error;
        ASSERT_TRUE(ExactView::FromText(re, im, half, view, error)) << error;
        app.ShowView(view);
        app.SetupFieldForView();
        if (const std::size_t bound = GetParam().lengthBound) {
            app.reference = std::make_shared<ReferenceOrbit>(Plane{}, view.Re(), view.Im(), view.WorkingPrecision() + 64,
                                                             view.NeedsExtendedExponent(), bound);
            SetupDeepFieldOver(app.field, app.view, app.reference, 0, 0, ReferencePoint::kCentre);
        }
    }
    // Leaves only the points at rows and columns 15, 45, ..., 495 live.
    void ThinToSample() {
        PointStorage& points = app.field.MutablePoints();
        for (int i = 0; i < PointField::kPoints; ++i) {
            if (!IsSample(i)) points.SetCount(i, PointField::kEscaped);
        }
        app.field.RelistPoints();
    }
    static bool IsSample(int i) { return (i / kSide) % 30 == 15 && (i % kSide) % 30 == 15; }
    // Runs passes, extending the reference as they need, until `passes` have run in all.
    void RunPasses(std::int64_t passes, Calls calls = Calls::kOneAtATime) { RunDeepPasses(app.field, passes, calls); }

    OrbiscaApp app;
};

TEST_P(DeepZoomTest, EscapeCountsAreThoseOfExactArithmetic) {
    const DeepCase& view = GetParam();
    const std::uint32_t passes = view.steps / PointStorage::kStepsPerPass;
    // The sample's states with the passes run one at a time, then many at once both ways.
    constexpr Calls kAllCalls[] = {Calls::kOneAtATime, Calls::kManyOverMaps, Calls::kManySingle,
                                   Calls::kAllInOneOverMaps, Calls::kByTurns};
    std::vector<PointField::PointState> states[std::size(kAllCalls)];
    for (const Calls calls : kAllCalls) {
        Show(view.re, view.im, view.half);
        ASSERT_TRUE(app.field.IsDeep());
        EXPECT_EQ(app.field.IsExtended(), view.extended);
        EXPECT_NE(app.StatusLine().find(view.extended ? "[deep zoom, extended exponent]" : "[deep zoom]"),
                  std::string::npos)
            << app.StatusLine();
        ThinToSample();
        RunPasses(passes, calls);
        for (int i = 0; i < PointField::kPoints; ++i) {
            if (IsSample(i)) states[static_cast<int>(calls)].push_back(app.field.State(i));
        }
    }
    // Every narrower vector width takes the same steps, one pass at a time: the same bits.
    const std::vector<std::string> variants = PointField::PassVariants();
    for (std::size_t v = 1; v < variants.size(); ++v) {
        SCOPED_TRACE(variants[v]);
        ASSERT_TRUE(PointField::UsePassVariant(variants[v]));
        Show(view.re, view.im, view.half);
        ThinToSample();
        RunPasses(passes);
        std::size_t at = 0;
        for (int i = 0; i < PointField::kPoints; ++i) {
            if (!IsSample(i)) continue;
            const PointField::PointState& widest = states[static_cast<int>(Calls::kOneAtATime)][at++];
            const PointField::PointState state = app.field.State(i);
            EXPECT_EQ(state.count, widest.count) << "point " << i;
            EXPECT_EQ(std::memcmp(&state.zRe, &widest.zRe, sizeof state.zRe), 0) << "point " << i;
            EXPECT_EQ(std::memcmp(&state.zIm, &widest.zIm, sizeof state.zIm), 0) << "point " << i;
        }
    }
    PointField::UsePassVariant(variants.front());
    const ReferenceOrbit& reference = *app.field.DeepReference();
    EXPECT_EQ(reference.HowItEnded(), view.end) << reference.Length();
    int escaped = 0, outlivedReference = 0;
    std::size_t sample = 0;
    for (int i = 0; i < PointField::kPoints; ++i) {
        if (!IsSample(i)) continue;
        const std::uint32_t expected = ExactGridCount(view.re, view.im, view.half, i % kSide, i / kSide, passes);
        // Not escaped within the passes run: live, its count the passes run.
        const std::uint32_t wanted = expected & PointField::kEscaped ? expected : passes;
        for (const Calls calls : kAllCalls) {
            EXPECT_EQ(states[static_cast<int>(calls)][sample].count, wanted)
                << "point " << i << " (column " << i % kSide << ", row " << i / kSide << ")"
                << (calls == Calls::kManyOverMaps        ? ", passes many at once over maps"
                    : calls == Calls::kManySingle        ? ", single passes many at once"
                    : calls == Calls::kAllInOneOverMaps  ? ", all passes in one call over maps"
                    : calls == Calls::kByTurns           ? ", single passes and passes over maps by turns"
                                                         : "");
        }
        // Single passes in one call take the same steps as in many: the same bits (below the
        // doubles' range every pass moves over linear maps, which may then cross a pass's end).
        const PointField::PointState &alone = states[static_cast<int>(Calls::kOneAtATime)][sample],
                                     &together = states[static_cast<int>(Calls::kManySingle)][sample];
        if (!view.extended) {
            EXPECT_EQ(std::memcmp(&alone.zRe, &together.zRe, sizeof alone.zRe), 0) << "point " << i;
            EXPECT_EQ(std::memcmp(&alone.zIm, &together.zIm, sizeof alone.zIm), 0) << "point " << i;
        }
        sample += 1;
        if (!(expected & PointField::kEscaped)) continue;
        escaped += 1;
        const std::uint64_t steps = (expected & PointField::kCountMask) * PointStorage::kStepsPerPass;
        if (reference.Ended() && steps + 1 >= reference.Length()) outlivedReference += 1;  // reached its last value
    }
    EXPECT_GT(escaped, 200) << "most of the sample escapes";
    if (view.end != End::kNone) {
        EXPECT_GT(outlivedReference, 0) << "some points outlive the reference";
    }
}

// A pan keeps the reference and every point that stays in view; the points of the new strips
// start there and then count as exact arithmetic does from their start (the passes after the
// pan run many at once).
TEST_P(DeepZoomTest, APanKeepsTheReferenceAndThePoints) {
    const DeepCase& view = GetParam();
    Show(view.re, view.im, view.half);
    ThinToSample();
    const std::uint32_t before = kKernel == testsupport::Kernel::Batched ? 4 : 24;
    RunPasses(before);
    const ReferenceOrbit* reference = app.field.DeepReference();
    std::vector<PointField::PointState> kept;
    for (int i = 0; i < PointField::kPoints; ++i) kept.push_back(app.field.State(i));
    app.ShiftView(5, -3);
    ASSERT_EQ(app.field.DeepReference(), reference) << "the reference is kept";
    // The point now at (column, row) was at (column + 5, row - 3).
    for (int row = 3; row < kSide; ++row) {
        for (int column = 0; column < kSide - 5; ++column) {
            const int from = (row - 3) * kSide + column + 5, to = row * kSide + column;
            ASSERT_EQ(app.field.State(to).count, kept[static_cast<std::size_t>(from)].count) << to;
        }
    }
    const std::uint32_t passes = view.steps / PointStorage::kStepsPerPass;
    RunPasses(passes, Calls::kManyOverMaps);
    // Compare in the moved view: its centre is the old one moved by (5, -3) spacings.
    auto shifted = [&](const char* decimal, int by) {
        Exact value(decimal, 4000), half(view.half, 53), step(4000);
        mpfr_mul_si(step.value, half.value, by, MPFR_RNDN);
        mpfr_div_2ui(step.value, step.value, 8, MPFR_RNDN);
        mpfr_add(value.value, value.value, step.value, MPFR_RNDN);
        char* text = nullptr;
        mpfr_asprintf(&text, "%.1000Re", value.value);
        std::string result = text;
        mpfr_free_str(text);
        return result;
    };
    const std::string re = shifted(view.re, 5), im = shifted(view.im, -3);
    int checked = 0;
    for (int row = 0; row < kSide; row += 1) {
        for (int column = 0; column < kSide; column += 1) {
            const int i = row * kSide + column;
            const bool newStrip = row < 3 || column >= kSide - 5;
            const bool movedSample = row >= 3 && column < kSide - 5 && IsSample((row - 3) * kSide + column + 5);
            if (!(movedSample || (newStrip && (row * 7 + column) % 53 == 0))) continue;
            const std::uint32_t ran = movedSample ? passes : passes - before;
            const std::uint32_t expected = ExactGridCount(re.c_str(), im.c_str(), view.half, column, row, ran);
            EXPECT_EQ(app.field.State(i).count, expected) << "column " << column << ", row " << row;
            checked += 1;
        }
    }
    EXPECT_GT(checked, 250);
}

INSTANTIATE_TEST_SUITE_P(DeepViews, DeepZoomTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets `field` up as a deep field over the view of centre (re, 0), with its reference where a new
// one is taken (at a nucleus within the view, where there is one).
void SetUpOnTheRealAxis(const char* re, const char* half, PointField& field, std::shared_ptr<ReferenceOrbit>& reference) {
    ExactView view;
    std::string error;
    ASSERT_TRUE(ExactView::FromText(re, "0", half, view, error)) << error;
    SetupDeepFieldOver(field, view, reference);
}

// Below the doubles' range, inside the period-2 bulb about its nucleus -1: the reference at the
// centre, -1 + 3e-451, comes within about 1e-450 of 0 every other step, where the points'
// differences step by dc alone and the rebase test needs the reference's exact values (the points
// on the nucleus's other side rebase there). However a call runs its passes, no point of the bulb
// escapes, and none is lost.
TEST(DeepExtendedTest, PointsInABulbWhoseReferencePassesNearZeroNeverEscape) {
    const std::string re = "-0." + std::string(450, '9') + "7";
    ExactView view;
    std::string error;
    ASSERT_TRUE(ExactView::FromText(re, "0", "1e-450", view, error)) << error;
    for (const Calls calls : {Calls::kOneAtATime, Calls::kManySingle, Calls::kManyOverMaps}) {
        PointField field;
        std::shared_ptr<ReferenceOrbit> reference;
        SetupDeepFieldOver(field, view, reference, 0, 0, ReferencePoint::kCentre);
        ASSERT_TRUE(field.IsExtended());
        // Every 8th row and column, the nucleus's column among them.
        PointStorage& points = field.MutablePoints();
        for (int i = 0; i < PointField::kPoints; ++i) {
            if (i % 8 != 0 || (i / kSide) % 8 != 0) points.SetCount(i, PointField::kEscaped);
        }
        field.RelistPoints();
        const std::int64_t sample = field.activeCount + field.settledCount;
        RunDeepPasses(field, 400, calls);
        EXPECT_EQ(field.activeCount + field.settledCount, sample) << "calls " << static_cast<int>(calls);
        for (int i = 0; i < PointField::kPoints; i += 8) {
            if ((i / kSide) % 8 != 0) continue;
            const PointField::PointState state = field.State(i);
            ASSERT_FALSE(state.count & PointField::kEscaped) << "point " << i << ", calls " << static_cast<int>(calls);
            ASSERT_TRUE(std::isfinite(state.zRe) && std::isfinite(state.zIm)) << "point " << i;
        }
    }
}

// At the nucleus of a period-658 minibrot at 1e-100 the reference is taken there (a loop of 658
// values); the points near it follow it round and leave after thousands of steps, or outlast the
// 100,000 steps run here: the linear maps carry them over most steps, and the counts stay exact. A small sample: exact arithmetic
// at 400 bits over so many steps is slow.
TEST(DeepJumpTest, ANucleusViewOverManyStepsKeepsExactCounts) {
    const char* re =
        "-1.99990000551387639619627208132738256233952911316033567352447580478251302015481133340274068575494824156314987"
        "22078640376205490983576610714593988327913839900770197";
    const char* half = "1e-100";
    // Along the two diagonals from the centre out, 1, 2, 4, ... spacings: the nearer, the longer
    // they stay (the real axis itself never leaves).
    auto isSample = [](int i) {
        const int across = i % kSide - kSide / 2, down = i / kSide - kSide / 2;
        const int offset = std::abs(across);
        return offset > 0 && std::abs(down) == offset && (offset & (offset - 1)) == 0;
    };
    const std::uint32_t passes = (100000 + PointStorage::kStepsPerPass - 1) / PointStorage::kStepsPerPass;
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < PointField::kPoints; ++i) {
        if (isSample(i)) expected.push_back(ExactGridCount(re, "0", half, i % kSide, i / kSide, passes));
    }
    // In calls as long as have run, in one call of all the passes, and by turns in vectors and over
    // maps (the reference is extended as the calls need: until it has come round its loop they run
    // in vectors).
    for (const Calls calls : {Calls::kManyOverMaps, Calls::kAllInOneOverMaps, Calls::kByTurns}) {
        SCOPED_TRACE(calls == Calls::kManyOverMaps       ? "calls as long as have run"
                     : calls == Calls::kAllInOneOverMaps ? "one call"
                                                         : "single passes and passes over maps by turns");
        PointField field;
        std::shared_ptr<ReferenceOrbit> reference;
        ASSERT_NO_FATAL_FAILURE(SetUpOnTheRealAxis(re, half, field, reference));
        // The centre is the nucleus: the reference is one period long and loops.
        EXPECT_EQ(reference->HowItEnded(), ReferenceOrbit::End::kNone);
        PointStorage& points = field.MutablePoints();
        for (int i = 0; i < PointField::kPoints; ++i) {
            if (!isSample(i)) points.SetCount(i, PointField::kEscaped);
        }
        field.RelistPoints();
        RunDeepPasses(field, passes, calls);
        EXPECT_EQ(reference->HowItEnded(), ReferenceOrbit::End::kPeriodic);
        EXPECT_EQ(reference->Length(), 659u);
        EXPECT_EQ(reference->LoopStart(), 0u);
        int escaped = 0, live = 0;
        std::size_t sample = 0;
        const auto ran = static_cast<std::uint32_t>(field.iterationCount / PointStorage::kStepsPerPass);
        for (int i = 0; i < PointField::kPoints; ++i) {
            if (!isSample(i)) continue;
            const std::uint32_t exact = expected[sample++];
            // A point that outlasts the steps, or settled first, shows the passes the field ran.
            const std::uint32_t wanted = exact & PointField::kEscaped ? exact : ran;
            EXPECT_EQ(field.State(i).count, wanted) << "column " << i % kSide << ", row " << i / kSide;
            (exact & PointField::kEscaped ? escaped : live) += 1;
        }
        EXPECT_GE(escaped, 8) << "the outer points leave after thousands of steps";
        EXPECT_GE(live, 8) << "the inner ones outlast the steps run";
    }
}

// A call over maps lists the counts of the points that left in it, each once and in order: the
// whole field at the period-658 nucleus, where a quarter of a million points leave within a few
// hundred passes of one another, and every 64th of its points over many more passes, where a few
// thousand leave over thousands of passes.
TEST(DeepJumpTest, ACallListsTheDistinctCountsOfThePointsThatLeftInIt) {
    const char* re =
        "-1.99990000551387639619627208132738256233952911316033567352447580478251302015481133340274068575494824156314987"
        "22078640376205490983576610714593988327913839900770197";
    for (const int every : {1, 64}) {
        SCOPED_TRACE("every " + std::to_string(every) + " points");
        PointField field;
        std::shared_ptr<ReferenceOrbit> reference;
        ASSERT_NO_FATAL_FAILURE(SetUpOnTheRealAxis(re, "1e-100", field, reference));
        PointStorage& points = field.MutablePoints();
        for (int i = 0; i < PointField::kPoints; ++i) {
            if (i % every != 0) points.SetCount(i, PointField::kEscaped);
        }
        field.RelistPoints();
        std::vector<bool> escapedBefore(PointField::kPoints);
        for (int i = 0; i < PointField::kPoints; ++i) escapedBefore[i] = points.Count(i) & PointField::kEscaped;
        const std::uint32_t passes = (every == 1 ? 6000 : 100000) / PointStorage::kStepsPerPass;
        while (const std::size_t needed = field.DeepReferenceNeeded(passes)) field.DeepReference()->Extend(needed);
        field.IterateDeepPasses(passes);
        std::vector<std::uint32_t> expected;
        for (int i = 0; i < PointField::kPoints; ++i) {
            const std::uint32_t count = field.Points().Count(i);
            if (!escapedBefore[i] && (count & PointField::kEscaped)) expected.push_back(count & PointField::kCountMask);
        }
        ASSERT_GT(expected.size(), every == 1 ? 100000u : 1000u);
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(field.EscapeCountsOfLastPasses(), expected);
    }
}

// At that nucleus the reference ends on its loop, and a point that follows it round crosses the
// steps from Z_1 to the last value in one jump where its difference lies within that jump's
// radius and the call has the steps left; elsewhere it takes the levels' aligned pieces. From any
// later index of the loop the rest of the round is one jump too, its tail, which moves a
// difference as the steps themselves do.
TEST(DeepJumpTest, ALoopsRoundAndTheRestOfItAreOneJumpEach) {
    const char* re =
        "-1.99990000551387639619627208132738256233952911316033567352447580478251302015481133340274068575494824156314987"
        "22078640376205490983576610714593988327913839900770197";
    PointField field;
    std::shared_ptr<ReferenceOrbit> reference;
    ASSERT_NO_FATAL_FAILURE(SetUpOnTheRealAxis(re, "1e-100", field, reference));
    while (!reference->Ended()) reference->Extend(1024);
    ASSERT_TRUE(reference->KeepsDifferenceAtEnd());
    const std::uint32_t round = static_cast<std::uint32_t>(reference->Length() - 1) - 1;  // Z_1 .. the last
    JumpTable table;
    table.Reset(reference.get(), FloatExp(2e-100));
    table.CatchUp();
    std::uint32_t length = 0;
    const LinearJump* whole = table.Longest(1, 1000000, 0.0, length);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(length, round);
    ASSERT_GT(whole->radius, 0);
    EXPECT_EQ(table.Longest(1, 1000000, whole->radius / 2, length), whole);
    EXPECT_EQ(length, round);
    const LinearJump* past = table.Longest(1, 1000000, whole->radius * 2, length);
    EXPECT_TRUE(past == nullptr || length < round);
    EXPECT_NE(table.Longest(1, round - 1, 0.0, length), nullptr);
    EXPECT_EQ(length, 512u) << "the longest level map from Z_1 that fits";
    const std::uint32_t last = round + 1;
    for (const std::uint32_t m : {2u, 7u, 385u, last - 1}) {
        SCOPED_TRACE("from " + std::to_string(m));
        const LinearJump* tail = table.Longest(m, 1000000, 0.0, length);
        ASSERT_NE(tail, nullptr);
        EXPECT_NE(tail, whole);
        EXPECT_EQ(length, last - m);
        ASSERT_GT(tail->radius, 0);
        EXPECT_EQ(table.Longest(m, 1000000, tail->radius / 2, length), tail);
        const LinearJump* outside = table.Longest(m, 1000000, tail->radius * 2, length);
        EXPECT_TRUE(outside == nullptr || length < last - m);
        const LinearJump* shorter = table.Longest(m, last - m - 1, 0.0, length);
        EXPECT_TRUE(shorter == nullptr || length < last - m);
        // Stepped from m to the last value, a difference within the radius (no dc), and dc alone
        // (no difference at m), each against the tail.
        const double* pairs = reference->Pairs();
        for (const bool withDc : {false, true}) {
            const double dcRe = withDc ? 1e-100 : 0, dcIm = withDc ? 0.5e-100 : 0;
            double dzRe = withDc ? 0 : tail->radius / 4, dzIm = withDc ? 0 : -tail->radius / 8;
            const double mappedRe = (tail->a[0] * dzRe + tail->a[1] * dzIm) + (tail->b[0] * dcRe + tail->b[1] * dcIm);
            const double mappedIm = (tail->a[2] * dzRe + tail->a[3] * dzIm) + (tail->b[2] * dcRe + tail->b[3] * dcIm);
            for (std::uint32_t n = m; n < last; ++n) {
                double nextRe, nextIm;
                Mandelbrot::PerturbedStep(pairs[2 * n], pairs[2 * n + 1], dzRe, dzIm, dcRe, dcIm, nextRe, nextIm);
                dzRe = nextRe, dzIm = nextIm;
            }
            const double size = std::hypot(dzRe, dzIm);
            ASSERT_GT(size, 0) << (withDc ? "dc alone" : "a difference alone");
            EXPECT_LT(std::hypot(mappedRe - dzRe, mappedIm - dzIm), 1e-9 * size) << (withDc ? "dc alone" : "a difference alone");
        }
    }
}

// Inside a minibrot seen whole (period 20, at 3e-16) the points are drawn into its cycle and
// settle, by its edge too, where the cycle's multiplier is near 1 and only Newton's method finds
// the cycle in time; none of them escapes in exact arithmetic within ten times the passes it ran.
TEST(DeepSettlingTest, PointsInsideAMinibrotSettleAndNeverEscape) {
    const char* re = "-1.99990000551853827867722495218047294";
    const char* half = "3e-16";
    PointField field;
    std::shared_ptr<ReferenceOrbit> reference;
    ASSERT_NO_FATAL_FAILURE(SetUpOnTheRealAxis(re, half, field, reference));
    // 30,000 steps: what the explorer runs in 50 frames.
    RunDeepPasses(field, 30000 / PointStorage::kStepsPerPass, Calls::kManyOverMaps);
    ASSERT_EQ(reference->HowItEnded(), ReferenceOrbit::End::kPeriodic);
    EXPECT_EQ(reference->Length(), 21u) << "the nucleus's loop";
    // Off the grid's row on the real axis, which is known to lie in the set (the next test).
    int inside = 0, settled = 0;
    for (int i = 0; i < PointField::kPoints; ++i) {
        if ((field.Points().Count(i) & PointField::kEscaped) || field.Points().CIm(i) == 0.0) continue;
        inside += 1;
        settled += field.IsSettled(i) ? 1 : 0;
    }
    EXPECT_GT(inside, PointField::kPoints / 4) << "the minibrot fills much of the view";
    // Of the points not escaped by then, some are outside still leaving; 99 % of them settle.
    EXPECT_GE(settled, inside * 99 / 100) << "of " << inside << " not escaped";
    // Every 97th settled point, and the 16 that settled last (by the minibrot's edge), over ten
    // times its passes.
    std::vector<int> latest;
    for (int i = 0; i < PointField::kPoints; ++i) {
        if (field.IsSettled(i)) latest.push_back(i);
    }
    std::partial_sort(latest.begin(), latest.begin() + 16, latest.end(), [&field](int a, int b) {
        return field.Points().Count(a) > field.Points().Count(b);
    });
    latest.resize(16);
    int checked = 0, seen = 0;
    for (int i = 0; i < PointField::kPoints; ++i) {
        const bool last = std::find(latest.begin(), latest.end(), i) != latest.end();
        if (!field.IsSettled(i) || (seen++ % 97 != 0 && !last)) continue;
        const std::uint32_t count = field.Points().Count(i);
        const std::uint32_t exact = ExactGridCount(re, "0", half, i % kSide, i / kSide, 10 * count);
        EXPECT_FALSE(exact & PointField::kEscaped) << "column " << i % kSide << ", row " << i / kSide
                                                  << " settled after " << count << " passes, escapes after "
                                                  << (exact & PointField::kCountMask);
        checked += 1;
    }
    EXPECT_GT(checked, 100);
}

// In the parameter plane of z^2 + c, and of the Burning Ship, the grid's row exactly on the real
// axis never escapes from just past -2 to 1/4 (the set's real segment), at any depth; the tip -2
// itself reaches |z| = 2. Off the axis by less than a spacing, past either end, or in another
// plane, nothing is known.
TEST(DeepSettlingTest, TheRealSegmentIsKnownAtSetUp) {
    Plane julia;
    std::string error;
    ASSERT_TRUE(Plane::JuliaOf(Formula::kMandelbrot, "0", "1", julia, error)) << error;
    const std::string pastTheTip = "-2." + std::string(498, '0') + "1";  // -2 - 1e-499
    struct Case {
        const char* name;
        std::string re, im, half;
        Plane plane;
        double firstColumn, firstRow;
        int row, begin, end;
    } cases[] = {
        {"the tip", "-2", "0", "1e-20", Plane{}, 0, 0, 256, 257, 512},
        {"the tip, a tile five rows down", "-2", "0", "1e-20", Plane{}, 0, 5, 251, 257, 512},
        {"the tip below the doubles", "-2", "0", "1e-500", Plane{}, 0, 0, 256, 257, 512},
        {"just past the tip", pastTheTip, "0", "1e-500", Plane{}, 0, 0, 256, 512, 512},
        {"1/4", "0.25", "0", "1e-20", Plane{}, 0, 0, 256, 0, 257},
        {"the whole set, a tile in half pixels", "-0.75", "0", "1.5", Plane{}, 0.5, 0.5, 255, 0, 0},
        {"the axis between two rows", "-1", "1e-40", "1e-20", Plane{}, 0, 0, 0, 0, 0},
        {"the Burning Ship", "-2", "0", "1e-20", Plane{Formula::kBurningShip}, 0, 0, 256, 257, 512},
        {"z^3 + c", "-0.1", "0", "1e-20", Plane{Formula::kMultibrot3}, 0, 0, 0, 0, 0},
        {"a Julia set", "-1", "0", "1e-20", julia, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ExactView view;
        ASSERT_TRUE(ExactView::FromText(c.re, c.im, c.half, view, error)) << c.name << ": " << error;
        const GridRun run = GridPointsInSet(view, c.plane, c.firstColumn, c.firstRow);
        EXPECT_EQ(run.begin < run.end, c.begin < c.end) << c.name;
        if (c.begin < c.end) {
            EXPECT_EQ(run.row, c.row) << c.name;
            EXPECT_EQ(run.begin, c.begin) << c.name;
            EXPECT_EQ(run.end, c.end) << c.name;
        }
    }
    // A deep field at the tip: those points are settled from the start and never run, and the
    // points beside them on the axis count as exact arithmetic counts them.
    const char* re = "-2";
    const char* half = "1e-20";
    PointField field;
    std::shared_ptr<ReferenceOrbit> reference;
    ASSERT_NO_FATAL_FAILURE(SetUpOnTheRealAxis(re, half, field, reference));
    EXPECT_EQ(field.settledCount, 255);
    EXPECT_EQ(field.activeCount, PointField::kPoints - 255);
    RunDeepPasses(field, 200, Calls::kManyOverMaps);
    const std::uint32_t passes = static_cast<std::uint32_t>(field.iterationCount / PointStorage::kStepsPerPass);
    for (int column : {0, 255, 256, 257, 258, 300, 511}) {
        const int i = kSide / 2 * kSide + column;
        EXPECT_EQ(field.IsSettled(i), column > 256) << "column " << column;
        const std::uint32_t expected = ExactGridCount(re, "0", half, column, kSide / 2, 50 * passes);
        EXPECT_EQ(field.State(i).count, expected & PointField::kEscaped ? expected : passes) << "column " << column;
    }
}

}  // namespace
