// The choice between single passes and calls of many.
#include "DeepPassPacing.h"

#include <algorithm>
#include <cmath>

namespace {

// A pass's time a live point.
double CostOfAPass(std::uint32_t passes, std::int64_t live, double took) {
    return took / (static_cast<double>(std::max<std::int64_t>(live, 1)) * std::max<std::uint32_t>(passes, 1));
}

}  // namespace

std::uint32_t DeepPassPacing::Next(std::uint32_t allowed, std::int64_t live, double timeLeft) const {
    const bool singleFits = !(singleCost * static_cast<double>(live) > timeLeft);
    if (singlesOwed > 0) return singleFits ? 1 : 0;
    std::uint32_t passes = std::min(atOnce, allowed);
    if (passes > 1 && manyCost > 0 && live > 0) {
        const double fits = timeLeft / ((carried ? singleCost : manyCost) * static_cast<double>(live));
        passes = static_cast<std::uint32_t>(std::clamp(fits, 1.0, static_cast<double>(passes)));
    }
    if (passes <= 1) return singleFits ? 1 : 0;
    return passes;
}

std::uint32_t DeepPassPacing::SinglePasses(std::uint32_t allowed, std::int64_t live, double timeLeft) const {
    if (!(singlesOwed > 0) || !(singleCost > 0) || live <= 0) return 1;
    const double pass = singleCost * static_cast<double>(live);
    const double owed = std::min(std::ceil(singlesOwed / pass), std::floor(timeLeft / 2 / pass));
    const double most = std::max(1u, std::min(allowed, kMostSinglesAtOnce));
    return static_cast<std::uint32_t>(std::clamp(owed, 1.0, most));
}

void DeepPassPacing::RanSingles(std::uint32_t passes, std::int64_t live, double took) {
    singleCost = CostOfAPass(passes, live, took);
    if (singlesOwed > 0) {
        singlesOwed -= took;
    } else if (atOnce == 1) {
        atOnce = 2;
    }
}

void DeepPassPacing::Ran(std::uint32_t passes, std::int64_t live, double took, double budget) {
    if (passes <= 1) {
        RanSingles(1, live, took);
        return;
    }
    const double cost = CostOfAPass(passes, live, took);
    manyCost = cost;
    carried = lastManyCost == 0 && singleCost > 0 && cost < steppedPass / 2;
    const bool falling = lastManyCost == 0 || cost < kFalling * lastManyCost;
    lastManyCost = cost;
    if (singleCost > 0 && manyCost > singleCost) {
        // Longer calls let maps carry points farther (no jump passes a call's last pass), so the
        // next try is longer, within the budget.
        if (!falling) singlesOwed = kSinglesAfterALoss * took;
        if (took * 2 < budget) Grow();
        return;
    }
    if (took * 2 < budget) {
        Grow();
    } else if (took > budget && atOnce > 1) {
        atOnce /= 2;
    }
}

void DeepPassPacing::Grow() {
    atOnce = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{atOnce} * growth, kMostAtOnce));
}
