// The serial pass: every active point advances one step, tested after the step; an escaped
// point is replaced at once by the first entry of the active region, which is examined next.
#include "PointField.h"

void PointField::IterateOrbisca() {
    convergingCount = 0;
    double* z = points.ZPairs();
    const double* c = points.CPairs();
    std::uint32_t* counts = points.Counts();
    std::int32_t* list = activeList.get();

    for (std::int32_t p = kPoints - 1; p >= 0;) {
        const std::int32_t a = list[p];
        if (a < 0) break;
        counts[a] += 1;
        const double zRe = z[2 * a], zIm = z[2 * a + 1];
        const double nextRe = (zRe * zRe - zIm * zIm) + c[2 * a];
        const double nextIm = (zRe * 2.0) * zIm + c[2 * a + 1];
        z[2 * a] = nextRe;
        z[2 * a + 1] = nextIm;
        if (!(nextIm * nextIm + nextRe * nextRe < 4.0)) {  // NaN escapes too
            const std::uint32_t escapeCount = counts[a];
            if (escapeCount < minEscape) minEscape = escapeCount;
            if (escapeCount > maxEscape) maxEscape = escapeCount;
            counts[a] |= kEscaped;
            std::int32_t& front = list[kPoints - activeCount];
            list[p] = front;
            front = -1;
            activeCount -= 1;
            continue;  // the moved-in entry is processed at the same position
        }
        convergingCount += 1;
        p -= 1;
    }
    iterationCount += PointStorage::kStepsPerPass;
}

std::vector<std::string> PointField::PassVariants() { return {"serial"}; }

bool PointField::UsePassVariant(const std::string& name) { return name == "serial"; }
