// The reference taken ahead of an inward zoom on a worker: the one a frame takes over when its
// reference stops serving, where it serves the view then shown, and nothing where it does not.
#include "ReferenceAhead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr const char* kSeahorseRe = "-0.743643887037158704752191506114774";
constexpr const char* kSeahorseIm = "0.131825904205311970493132056385139";
constexpr std::uint32_t kLongestPeriod = 2000;

ExactView ViewOf(const char* re, const char* im, const char* half) {
    ExactView view;
    std::string error;
    EXPECT_TRUE(ExactView::FromText(re, im, half, view, error)) << error;
    return view;
}

ExactView Scaled(const ExactView& view, double factor) {
    ExactView scaled = view;
    scaled.ScaleHalfExtent(factor);
    return scaled;
}

}  // namespace

// Where the zoom is about to leave what its reference serves (the doubles' range, the
// reference's bits), the next reference is taken ahead and serves the view the zoom then reaches.
TEST(ReferenceAheadTest, AZoomAboutToLeaveWhatItsReferenceServesTakesTheNextOneAhead) {
    struct Case {
        const char* name;
        const char* half;
        double made;    // the current reference was made for the view this much wider
        double deeper;  // where the zoom has come when it needs the next one
    };
    const Case cases[] = {
        {"into the range below doubles", "2e-299", 1.0, 1.0 / 64},
        {"past the reference's bits", "1e-40", std::ldexp(1.0, 60), 1.0 / 64},
    };
    const Plane plane;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExactView view = ViewOf(kSeahorseRe, kSeahorseIm, c.half);
        const ExactView deeper = Scaled(view, c.deeper);
        const std::shared_ptr<ReferenceOrbit> current = NewReference(Scaled(view, c.made), plane, ReferencePoint::kCentre);
        ASSERT_TRUE(ReferenceServes(current.get(), view, plane));
        ASSERT_FALSE(ReferenceServes(current.get(), deeper, plane));

        ReferenceAhead ahead;
        ahead.LookAhead(view, plane, current.get(), ReferencePoint::kNucleus, kLongestPeriod, true);
        ReferenceAhead::Made made = ahead.Take(deeper, plane);
        ASSERT_NE(made.reference, nullptr);
        EXPECT_TRUE(ReferenceServes(made.reference.get(), deeper, plane));
        EXPECT_EQ(made.reference->Extended(), deeper.NeedsExtendedExponent());
        // A field's FloatExp arrays come with it where the view ahead needs them, and the field
        // takes them where it has none.
        const std::size_t arrays = deeper.NeedsExtendedExponent() ? PointField::kPoints : 0;
        EXPECT_EQ(made.extendedArrays.dzIm.size(), arrays);
        PointField field;
        field.AdoptExtendedArrays(std::move(made.extendedArrays));
        EXPECT_EQ(field.HasExtendedArrays(), arrays > 0);
        // Taken once: the next view needing one starts from nothing.
        EXPECT_EQ(ahead.Take(deeper, plane).reference, nullptr);
    }
}

// Nothing is looked for while the reference serves the view further in; a reference taken ahead
// that does not serve the view shown is dropped, and the next look-ahead starts anew.
TEST(ReferenceAheadTest, TakesNothingThatDoesNotServe) {
    const Plane plane;
    const ExactView view = ViewOf(kSeahorseRe, kSeahorseIm, "1e-40");
    ReferenceAhead ahead;

    const std::shared_ptr<ReferenceOrbit> serving = NewReference(view, plane, ReferencePoint::kCentre);
    ahead.LookAhead(view, plane, serving.get(), ReferencePoint::kCentre, kLongestPeriod);
    EXPECT_EQ(ahead.Take(Scaled(view, std::ldexp(1.0, -70)), plane).reference, nullptr);

    // Taken for the view 2^-8 further in: the same centre far deeper needs more bits than it has.
    ahead.LookAhead(view, plane, nullptr, ReferencePoint::kCentre, kLongestPeriod);
    EXPECT_EQ(ahead.Take(Scaled(view, std::ldexp(1.0, -200)), plane).reference, nullptr);
    // Of another plane: not that plane's.
    Plane ship;
    ship.formula = Formula::kBurningShip;
    ahead.LookAhead(view, plane, nullptr, ReferencePoint::kCentre, kLongestPeriod);
    EXPECT_EQ(ahead.Take(Scaled(view, 1.0 / 16), ship).reference, nullptr);

    ahead.LookAhead(view, plane, nullptr, ReferencePoint::kCentre, kLongestPeriod);
    const std::shared_ptr<ReferenceOrbit> taken = ahead.Take(Scaled(view, 1.0 / 16), plane).reference;
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(ReferenceServes(taken.get(), Scaled(view, 1.0 / 16), plane));
}
