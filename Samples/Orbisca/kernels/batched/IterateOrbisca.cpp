// The batched pass: the active points advance six steps in their working copy, in vectors as
// wide as the processor has, the list split over the workers in contiguous ranges; the points
// that escaped or settled are written back to the grid and compacted out of the list (by the
// workers, as they go, when many leave at once). The order inside the active region is free;
// the points' states are exact.
#include "PackPass.h"
#include "kernels/perturbation/DeepPass.h"
#include "PointField.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

namespace {

struct PassVariant {
    const char* name;
    PackPassFunction (*pass)(Formula);
    DeepPassFunction (*deepPass)(Formula, bool);  // the same width for a deep field
    bool (*supported)();
};

const PassVariant kVariants[] = {
    {"avx512", PackPassAvx512, DeepPassAvx512, [] { return __builtin_cpu_supports("avx512f") != 0; }},
    {"avx2", PackPassAvx2, DeepPassAvx2, [] { return __builtin_cpu_supports("avx2") != 0; }},
    {"sse2", PackPassSse2, DeepPassSse2, [] { return true; }},
};

// After a pass that compacted as it went: joins the parts' blocks of survivors at the end of the
// list, by all workers where a block and its place do not overlap, and clears the entries in
// front of them. Returns the new active count.
std::int32_t JoinSurvivorBlocks(const PointPack& pack, const PassReport& blocks, std::int32_t first, std::int32_t end) {
    constexpr std::int32_t kPiece = 4096;
    std::int32_t front = end;
    for (std::size_t part = blocks.partEnd.size(); part-- > 0;) {
        const std::int32_t count = blocks.survivors[part], at = blocks.partEnd[part] - count, target = front - count;
        front = target;
        if (at == target || count == 0) continue;
        if (target - at >= count) {
            // The block and its place are apart: the pieces can move side by side.
            const std::int32_t pieces = (count + kPiece - 1) / kPiece;
            if (pieces == 1) {
                pack.MoveRange(at, target, count);
                continue;
            }
#pragma omp parallel for schedule(static)
            for (std::int32_t piece = 0; piece < pieces; ++piece) {
                pack.MoveRange(at + piece * kPiece, target + piece * kPiece, std::min(kPiece, count - piece * kPiece));
            }
        } else {
            // Overlapping: pieces no longer than the distance, from the top down.
            const std::int32_t step = target - at;
            for (std::int32_t offset = count; offset > 0;) {
                const std::int32_t length = std::min(step, offset);
                offset -= length;
                pack.MoveRange(at + offset, target + offset, length);
            }
        }
    }
    std::fill(pack.list + first, pack.list + front, -1);
    return end - front;
}

// After a pass with a few leavers (written back already): the survivors in front of the new front
// of the active region take the places of the leavers behind it, and the entries in
// front of it are cleared.
void DropLeavers(const PointPack& pack, const PassReport& report, std::int32_t first, std::int32_t newFront) {
    std::int32_t donor = first;
    for (const std::vector<std::int32_t>& positions : report.leftAt) {
        for (const std::int32_t place : positions) {
            if (place < newFront) continue;
            while (pack.leaving[donor]) ++donor;
            pack.Move(donor++, place);
        }
    }
    std::fill(pack.list + first, pack.list + newFront, -1);
}

// The widest variant this processor runs, unless another was chosen.
const PassVariant*& ChosenVariant() {
    static const PassVariant* chosen = [] {
        __builtin_cpu_init();
        for (const PassVariant& variant : kVariants) {
            if (variant.supported()) return &variant;
        }
        return &kVariants[2];
    }();
    return chosen;
}

}  // namespace

DeepPassFunction ChosenDeepPass(Formula formula, bool extended) { return ChosenVariant()->deepPass(formula, extended); }

std::vector<std::string> PointField::PassVariants() {
    std::vector<std::string> names;
    __builtin_cpu_init();
    for (const PassVariant& variant : kVariants) {
        if (variant.supported()) names.emplace_back(variant.name);
    }
    return names;
}

bool PointField::UsePassVariant(const std::string& name) {
    for (const PassVariant& variant : kVariants) {
        if (name == variant.name && variant.supported()) {
            ChosenVariant() = &variant;
            return true;
        }
    }
    return false;
}

void PointField::IterateOrbisca() {
    if (deepField) {
        IterateDeep(1, false);
        return;
    }
    const std::int64_t passesAfter = iterationCount / PointStorage::kStepsPerPass + 1;
    if (activeCount > 0) {
        std::int32_t* list = activeList.get();
        const PointPack pack = points.Pack(list, settled.Lengths(), settled.Passes());
        const std::int32_t first = kPoints - activeCount;
        // A fresh field's first pass reads the grid and packs the survivors into the working copy.
        const PassKind kind = points.freshField          ? PassKind::kFreshField
                              : points.compactInNextPass ? PassKind::kCompact
                                                         : PassKind::kListEscapes;
        const bool compacting = kind != PassKind::kListEscapes;
        points.freshField = false;
        PassReport& report = points.passReport;
        const PassPlan plan{kind, settling::IsCheckPass(passesAfter), static_cast<std::uint32_t>(passesAfter)};
        const std::int32_t left = ChosenVariant()->pass(plane.formula)(pack, first, kPoints, plan, report);
        // Many leaving now make many likely in the next pass too (a fresh field thins out fast).
        points.compactInNextPass = left > activeCount / 8;
        if (compacting) {
            activeCount = JoinSurvivorBlocks(pack, report, first, kPoints);
        } else if (left > 0) {
            DropLeavers(pack, report, first, first + left);
            activeCount -= left;
        }
        settledCount += report.settled;
        if (left > report.settled) escapeRevision += 1;
        gridBehind = true;
    }
    iterationCount += PointStorage::kStepsPerPass;
    convergingCount = activeCount + settledCount;
}
