// The point field with the kernel this suite is built with (the suite is built once per
// kernel): set-up, passes compared bit for bit with a plain one-point-at-a-time evaluation of
// the step rules (settled points included), the active-list invariant, odd counts, escapes,
// settling and relisting.
#include "PointField.h"
#include "support/ReferenceOrbit.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kPoints = PointField::kPoints;
constexpr bool kBatched = PointStorage::kStepsPerPass == 6;

constexpr testsupport::Kernel kKernel = kBatched ? testsupport::Kernel::Batched : testsupport::Kernel::Serial;

// One point evaluated by the rules on its own, with this suite's kernel.
struct ReferencePoint : testsupport::ReferencePoint {
    ReferencePoint(double re, double im) : testsupport::ReferencePoint(kKernel, re, im) {}
    void Pass() { testsupport::ReferencePoint::Pass(kKernel); }
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using testsupport::GridValue;

// The last activeCount entries are exactly the points neither escaped nor settled; everything
// before is -1; the settled points and the active ones are the converging ones.
void ExpectActiveListInvariant(const PointField& field) {
    std::vector<int> listed(field.activeList.get() + kPoints - field.activeCount,
                            field.activeList.get() + kPoints);
    for (int p = 0; p < kPoints - field.activeCount; ++p) {
        ASSERT_EQ(field.activeList[p], -1) << "position " << p;
    }
    std::sort(listed.begin(), listed.end());
    std::vector<int> active;
    int settled = 0;
    for (int i = 0; i < kPoints; ++i) {
        if (field.IsSettled(i)) {
            ASSERT_EQ(field.Points().Count(i) & PointField::kEscaped, 0u) << "settled point " << i << " escaped";
            ++settled;
        } else if ((field.Points().Count(i) & PointField::kEscaped) == 0) {
            active.push_back(i);
        }
    }
    ASSERT_EQ(listed, active);
    ASSERT_EQ(field.settledCount, settled);
    ASSERT_EQ(field.convergingCount, field.activeCount + field.settledCount);
}

// Point i of the field, as every pass so far would have made it, against the plain evaluation.
template <class Expected>
void ExpectSameState(const PointField& field, int i, const Expected& expected) {
    const PointField::PointState state = field.State(i);
    ASSERT_EQ(state.count, expected.Flagged()) << "point " << i << (field.IsSettled(i) ? " (settled)" : "");
    ASSERT_TRUE(SameBits(state.zRe, expected.zRe)) << "point " << i << (field.IsSettled(i) ? " (settled)" : "");
    ASSERT_TRUE(SameBits(state.zIm, expected.zIm)) << "point " << i << (field.IsSettled(i) ? " (settled)" : "");
}

TEST(PointFieldTest, SetupFillsTheGridFromTheRectangle) {
    PointField field;
    field.convergingCount = 77;
    field.SetupField(-2.05, -1.3, 0.55, 1.3);
    for (int index : {0, 1, 511, 512, 1000, 131071, kPoints - 1}) {
        int row = index / 512, column = index % 512;
        double x = GridValue(column, -2.05, 0.55), y = GridValue(row, -1.3, 1.3);
        EXPECT_TRUE(SameBits(field.Points().CRe(index), x)) << index;
        EXPECT_TRUE(SameBits(field.Points().CIm(index), y)) << index;
        EXPECT_EQ(field.Points().ZRe(index), kBatched ? x : 0.0);
        EXPECT_EQ(field.Points().ZIm(index), kBatched ? y : 0.0);
        EXPECT_EQ(field.Points().Count(index), 0u);
    }
    for (int j = 0; j < kPoints; ++j) ASSERT_EQ(field.activeList[j], j);
    EXPECT_EQ(field.activeCount, kPoints);
    EXPECT_EQ(field.iterationCount, 0);
    EXPECT_EQ(field.minEscape, 0xFFFFFFFFu);
    EXPECT_EQ(field.maxEscape, 0u);
    EXPECT_EQ(field.convergingCount, 77) << "set-up leaves the converging count alone";
}

TEST(PointFieldTest, PassesMatchThePlainEvaluationBitForBit) {
    PointField field;
    const double left = -2.05, top = -1.3, right = 0.55, bottom = 1.3;
    field.SetupField(left, top, right, bottom);
    std::vector<ReferencePoint> reference;
    reference.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        reference.emplace_back(GridValue(i % 512, left, right), GridValue(i / 512, top, bottom));
    }
    const int passes = 300;
    for (int pass = 1; pass <= passes; ++pass) {
        field.IterateOrbisca();
        for (ReferencePoint& point : reference) point.Pass();
        ASSERT_NO_FATAL_FAILURE(ExpectActiveListInvariant(field)) << "after pass " << pass;
    }
    int escaped = 0;
    std::uint32_t minEscape = 0xFFFFFFFFu, maxEscape = 0;
    for (int i = 0; i < kPoints; ++i) {
        const ReferencePoint& point = reference[i];
        ASSERT_NO_FATAL_FAILURE(ExpectSameState(field, i, point));
        if (point.escaped) {
            ++escaped;
            minEscape = std::min(minEscape, point.count);
            maxEscape = std::max(maxEscape, point.count);
        }
    }
    EXPECT_GT(escaped, 0);
    EXPECT_LT(escaped, kPoints);
    EXPECT_EQ(field.convergingCount, kPoints - escaped);
    EXPECT_GT(field.settledCount, 0) << "the main cardioid's points settle on cycles";
    EXPECT_EQ(field.iterationCount, passes * PointStorage::kStepsPerPass);
    if (!kBatched) {
        // The serial pass keeps the escape range as points escape.
        EXPECT_EQ(field.minEscape, minEscape);
        EXPECT_EQ(field.maxEscape, maxEscape);
    }
}

// Every pass variant of the machine, over passes with pans between them, an odd number of
// active points, and far points whose escaped z is huge, infinite or NaN; with one worker and
// with three (the list then splits into ranges that do not fall on vector or block boundaries).
TEST(PointFieldTest, EveryPassVariantComputesThePlainEvaluationsBits) {
    for (const int workers : {1, 3}) {
      for (const std::string& variant : PointField::PassVariants()) {
        omp_set_num_threads(workers);
        SCOPED_TRACE(std::to_string(workers) + " workers");
        ASSERT_TRUE(PointField::UsePassVariant(variant));
        PointField field;
        testsupport::ReferenceField reference(kKernel);
        double left = -2.0, top = -1.2, right = 0.6, bottom = 1.4;
        field.SetupField(left, top, right, bottom);
        reference.Setup(left, top, right, bottom);
        for (int round = 0; round < 8; ++round) {
            for (int pass = 0; pass < 25; ++pass) {
                field.IterateOrbisca();
                for (auto& point : reference.points) point.Pass(kKernel);
            }
            // A pan: the kept points carry on, the new strip starts afresh.
            const int dx = round % 2 == 0 ? 3 : -2, dy = round % 3 == 0 ? -4 : 1;
            const double stepX = (right - left) / 512, stepY = (bottom - top) / 512;
            left += dx * stepX, right += dx * stepX, top += dy * stepY, bottom += dy * stepY;
            field.ShiftPoints(dx, dy, left, top, right, bottom);
            reference.Shift(dx, dy, left, top, right, bottom);
        }
        for (int i = 0; i < kPoints; ++i) {
            ASSERT_NO_FATAL_FAILURE(ExpectSameState(field, i, reference.points[static_cast<std::size_t>(i)])) << variant;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectActiveListInvariant(field)) << variant;
        EXPECT_GT(field.settledCount, 0) << variant << ": points settled, and pans kept them";

        // Far points: every one escapes at once with a huge, infinite or NaN z.
        PointField far;
        far.SetupField(-1e200, -1e200, 1e200, 1e200);
        far.IterateOrbisca();
        int nonFinite = 0;
        for (int i = 0; i < kPoints; i += 97) {
            ReferencePoint point(GridValue(i % 512, -1e200, 1e200), GridValue(i / 512, -1e200, 1e200));
            point.Pass();
            EXPECT_EQ(far.Points().Count(i), point.Flagged()) << variant;
            EXPECT_TRUE(SameBits(far.Points().ZRe(i), point.zRe)) << variant;
            EXPECT_TRUE(SameBits(far.Points().ZIm(i), point.zIm)) << variant;
            nonFinite += !std::isfinite(point.zRe);
        }
        if (kBatched) {
            EXPECT_GT(nonFinite, 0) << "the far field holds infinite or NaN orbits";
        }
      }
    }
    PointField::UsePassVariant(PointField::PassVariants().front());
    omp_set_num_threads(omp_get_num_procs());
}

// Grid points followed by the plain evaluation through passes and pans: the points of the
// grid that the reference keeps, by their current index.
struct FollowedPoints {
    std::vector<std::pair<int, ReferencePoint>> points;

    void Pass() {
        for (auto& followed : points) followed.second.Pass();
    }
    // After the field moved its points by (-dx, -dy) cells: where each followed point went.
    void Shift(int dx, int dy) {
        std::vector<std::pair<int, ReferencePoint>> kept;
        for (const auto& followed : points) {
            const int row = followed.first / 512 - dy, column = followed.first % 512 - dx;
            if (row >= 0 && row < 512 && column >= 0 && column < 512) kept.emplace_back(row * 512 + column, followed.second);
        }
        points = std::move(kept);
    }
};

// Thousands of passes with pans between, in every pass variant: settled points stay settled
// through the pans, and what the field shows of every point (z and count, a settled point's
// carried on along its cycle) is the plain evaluation's, bit for bit, at every pan. c = 0 is a
// fixed point at once; c = 0.25 and c = -0.75 approach their fixed point and cycle only like
// 1/n, so their z keeps changing by less and less but never repeats within these passes: they
// must stay live.
TEST(PointFieldTest, SettledPointsShowWhatFullIterationGivesThroughThousandsOfPassesAndPans) {
    const int zero = 256 * 512 + 256, quarter = 256 * 512 + 320, threeQuarters = 256 * 512 + 64;
    for (const std::string& variant : PointField::PassVariants()) {
        SCOPED_TRACE(variant);
        ASSERT_TRUE(PointField::UsePassVariant(variant));
        PointField field;
        double left = -1.0, top = -1.0, right = 1.0, bottom = 1.0;
        field.SetupField(left, top, right, bottom);
        FollowedPoints followed;
        for (int i = 0; i < kPoints; i += 53) followed.points.emplace_back(i, ReferencePoint(field.Points().CRe(i), field.Points().CIm(i)));
        for (const int special : {zero, quarter, threeQuarters}) {
            followed.points.emplace_back(special, ReferencePoint(field.Points().CRe(special), field.Points().CIm(special)));
        }
        ASSERT_EQ(field.Points().CRe(quarter), 0.25);
        ASSERT_EQ(field.Points().CRe(threeQuarters), -0.75);
        ASSERT_EQ(field.Points().CRe(zero), 0.0);
        ASSERT_EQ(field.Points().CIm(zero), 0.0);
        const int kRounds = 6, kPassesPerRound = 700;
        int movedRows = 0, movedColumns = 0;  // how far the pans moved every kept point
        for (int round = 0; round < kRounds; ++round) {
            for (int pass = 0; pass < kPassesPerRound; ++pass) field.IterateOrbisca();
            for (int pass = 0; pass < kPassesPerRound; ++pass) followed.Pass();
            for (const auto& point : followed.points) ASSERT_NO_FATAL_FAILURE(ExpectSameState(field, point.first, point.second)) << "round " << round;
            ASSERT_NO_FATAL_FAILURE(ExpectActiveListInvariant(field)) << "round " << round;
            const int settledBefore = field.settledCount;
            const int dx = round % 2 == 0 ? 1 : -1, dy = round % 3 == 0 ? -1 : 1;
            const double stepX = (right - left) / 512, stepY = (bottom - top) / 512;
            left += dx * stepX, right += dx * stepX, top += dy * stepY, bottom += dy * stepY;
            // The points that settled and stay in view stay settled.
            std::vector<int> settledKept;
            for (int i = 0; i < kPoints; ++i) {
                const int row = i / 512 - dy, column = i % 512 - dx;
                if (field.IsSettled(i) && row >= 0 && row < 512 && column >= 0 && column < 512) settledKept.push_back(row * 512 + column);
            }
            field.ShiftPoints(dx, dy, left, top, right, bottom);
            followed.Shift(dx, dy);
            movedRows -= dy;
            movedColumns -= dx;
            for (const int i : settledKept) ASSERT_TRUE(field.IsSettled(i)) << "round " << round << " point " << i;
            EXPECT_GT(settledBefore, kPoints / 10) << "round " << round;
        }
        const int shift = movedRows * 512 + movedColumns;
        EXPECT_TRUE(field.IsSettled(zero + shift));
        EXPECT_FALSE(field.IsSettled(quarter + shift)) << "c = 0.25 only nearly repeats";
        EXPECT_FALSE(field.IsSettled(threeQuarters + shift)) << "c = -0.75 only nearly repeats";
        EXPECT_EQ(field.State(quarter + shift).count, static_cast<std::uint32_t>(kRounds * kPassesPerRound));
    }
    PointField::UsePassVariant(PointField::PassVariants().front());
}

TEST(PointFieldTest, PointsOutsideRadiusTwoEscapeInTheirFirstPass) {
    // Near, far enough that six steps overflow to inf - inf = NaN, and farther still.
    for (const double corner : {2.0, 1e5, 1e200}) {
        PointField field;
        field.SetupField(corner, corner, 3 * corner, 3 * corner);
        field.IterateOrbisca();
        for (int i = 0; i < kPoints; ++i) ASSERT_EQ(field.Points().Count(i), 0x80000001u) << corner << " point " << i;
        EXPECT_EQ(field.activeCount, 0) << corner;
        EXPECT_EQ(field.convergingCount, 0) << corner;
        for (int p = 0; p < kPoints; ++p) ASSERT_EQ(field.activeList[p], -1) << corner;
    }

    // Column 0 of row 0 is c = -2 exactly: |z| stays 2, and |z|^2 >= 4 counts as escaped.
    PointField edge;
    edge.SetupField(-2.0, 0.0, -1.0, 1.0);
    edge.IterateOrbisca();
    EXPECT_EQ(edge.Points().Count(0), 0x80000001u) << "c = -2";
    EXPECT_EQ(edge.activeList[0], -1) << "the front of the list holds escaped entries";
}

TEST(PointFieldTest, AnOddLastPointAdvancesExactlyOncePerPass) {
    PointField field;
    field.SetupField(-0.5, -0.25, 0.0, 0.25);  // inside the set: nothing escapes soon
    const std::vector<int> kept = {3, 70000, 262000};
    for (int i = 0; i < kPoints; ++i) {
        if (std::find(kept.begin(), kept.end(), i) == kept.end()) {
            field.MutablePoints().SetCount(i, PointField::kEscaped | 5);
        }
    }
    field.RelistPoints();
    ASSERT_EQ(field.activeCount, 3);
    std::vector<ReferencePoint> reference;
    for (int i : kept) reference.emplace_back(field.Points().CRe(i), field.Points().CIm(i));
    for (int pass = 1; pass <= 4; ++pass) {
        field.IterateOrbisca();
        for (std::size_t k = 0; k < kept.size(); ++k) {
            reference[k].Pass();
            EXPECT_EQ(field.Points().Count(kept[k]), static_cast<std::uint32_t>(pass));
            EXPECT_TRUE(SameBits(field.Points().ZRe(kept[k]), reference[k].zRe));
        }
    }
}

// After a pass in which many escaped, the active region starts inside a vector, behind stale
// copies of points that moved; the next pass must count and keep only the active points.
TEST(PointFieldTest, APassStartingInsideAVectorKeepsOnlyTheActivePoints) {
    PointField field;
    field.SetupField(-0.5, -0.25, 0.0, 0.25);  // inside the set: nothing escapes soon
    int escaping = 0;
    for (int i = 0; i < kPoints; ++i) {
        if (i % 4 == 1 || i == 0) {
            field.MutablePoints().SetC(i, 10.0, 0.0);  // escapes in its first pass
            ++escaping;
        }
    }
    field.RelistPoints();
    ASSERT_EQ(escaping % 8, 1) << "the second pass must start inside a vector";
    for (int pass = 1; pass <= 2; ++pass) {
        field.IterateOrbisca();
        ASSERT_EQ(field.activeCount, kPoints - escaping) << "pass " << pass;
        ASSERT_NO_FATAL_FAILURE(ExpectActiveListInvariant(field)) << "pass " << pass;
    }
    for (int i = 2; i < kPoints; i += 4) ASSERT_EQ(field.Points().Count(i), 2u) << "point " << i;
}

TEST(PointFieldTest, APassOverAFinishedFieldOnlyCountsIterations) {
    PointField field;
    field.SetupField(2.0, 2.0, 3.0, 3.0);
    field.IterateOrbisca();
    ASSERT_EQ(field.activeCount, 0);
    field.convergingCount = 9;
    std::vector<std::uint32_t> counts(kPoints);
    for (int i = 0; i < kPoints; ++i) counts[i] = field.Points().Count(i);
    const std::uint32_t minBefore = field.minEscape, maxBefore = field.maxEscape;
    field.IterateOrbisca();
    EXPECT_EQ(field.iterationCount, 2 * PointStorage::kStepsPerPass);
    EXPECT_EQ(field.convergingCount, 0);
    EXPECT_EQ(field.minEscape, minBefore);
    EXPECT_EQ(field.maxEscape, maxBefore);
    for (int i = 0; i < kPoints; ++i) ASSERT_EQ(field.Points().Count(i), counts[i]);
}

TEST(PointFieldTest, RelistOrdersActivePointsFromTheEndAndRebuildsTheEscapeRange) {
    PointField field;
    field.SetupField(-2.05, -1.3, 0.55, 1.3);
    for (int i = 0; i < kPoints; ++i) {
        if (i % 3 == 0) field.MutablePoints().SetCount(i, PointField::kEscaped | (10 + i % 7));
    }
    field.RelistPoints();
    const int active = kPoints - (kPoints + 2) / 3;
    ASSERT_EQ(field.activeCount, active);
    EXPECT_EQ(field.convergingCount, active);
    EXPECT_EQ(field.minEscape, 10u);
    EXPECT_EQ(field.maxEscape, 16u);
    int expected = 1;  // the smallest index not divisible by 3
    for (int p = kPoints - 1; p >= kPoints - active; --p) {
        ASSERT_EQ(field.activeList[p], expected) << "position " << p;
        expected += expected % 3 == 1 ? 1 : 2;
    }
    for (int p = 0; p < kPoints - active; ++p) ASSERT_EQ(field.activeList[p], -1);
}

}  // namespace
