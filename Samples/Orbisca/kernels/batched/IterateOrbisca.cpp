// The batched pass: the active points advance six steps in their working copy, in vectors as
// wide as the processor has, the list split over the workers in contiguous ranges; the escaped
// points are written back to the grid and compacted out of the list (by the workers, as they go,
// when many escape at once). The order inside the active region is free; the points' states are
// exact.
#include "PackPass.h"
#include "PointField.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

namespace {

struct PassVariant {
    const char* name;
    PackPassFunction pass;
    bool (*supported)();
};

const PassVariant kVariants[] = {
    {"avx512", PackPassAvx512, [] { return __builtin_cpu_supports("avx512f") != 0; }},
    {"avx2", PackPassAvx2, [] { return __builtin_cpu_supports("avx2") != 0; }},
    {"sse2", PackPassSse2, [] { return true; }},
};

// After a pass that compacted as it went: joins the parts' blocks of survivors at the end of the
// list, by all workers where a block and its place do not overlap, and clears the entries in
// front of them. Returns the new active count.
std::int32_t JoinSurvivorBlocks(const PointPack& pack, const SurvivorBlocks& blocks, std::int32_t first, std::int32_t end) {
    constexpr std::int32_t kPiece = 4096;
    std::int32_t front = end;
    for (std::size_t part = blocks.partEnd.size(); part-- > 0;) {
        const std::int32_t count = blocks.survivors[part], at = blocks.partEnd[part] - count, target = front - count;
        front = target;
        if (at == target || count == 0) continue;
        if (target - at >= count) {
            // The block and its place are apart: the pieces can move side by side.
            const std::int32_t pieces = (count + kPiece - 1) / kPiece;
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

// The widest variant this processor runs.
PackPassFunction& ChosenPass() {
    static PackPassFunction chosen = [] {
        __builtin_cpu_init();
        for (const PassVariant& variant : kVariants) {
            if (variant.supported()) return variant.pass;
        }
        return PackPassSse2;
    }();
    return chosen;
}

}  // namespace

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
            ChosenPass() = variant.pass;
            return true;
        }
    }
    return false;
}

void PointField::IterateOrbisca() {
    convergingCount = 0;
    if (activeCount > 0) {
        std::int32_t* list = activeList.get();
        const PointPack pack = points.Pack(list);
        const std::int32_t first = kPoints - activeCount;
        SurvivorBlocks compacted;
        // A fresh field's first pass reads the grid and packs the survivors into the working copy.
        const bool compacting = points.compactInNextPass || !points.packFilled;
        const PointPack source = points.packFilled ? pack : points.GridInListOrder(list);
        points.packFilled = true;
        std::int32_t escaped = ChosenPass()(source, pack, first, kPoints, compacting ? &compacted : nullptr);
        // Many escapes now make many likely in the next pass too (a fresh field thins out fast).
        points.compactInNextPass = escaped > activeCount / 8;
        if (compacting) {
            activeCount = JoinSurvivorBlocks(pack, compacted, first, kPoints);
            escaped = 0;
        }
        // Compaction of a few escapes (the pass has written them back): the entry at the front
        // of the active region takes an escaped entry's place and is examined next. Runs of 64
        // positions without an escape are passed over at once; it ends with the last escape.
        std::int32_t p = kPoints - 1;
        for (std::int32_t n = activeCount; n > 0 && escaped > 0;) {
            if (n >= 64 && EscapeBits(pack.escaped + p - 63, 64) == 0) {
                p -= 64;
                n -= 64;
                continue;
            }
            n -= 1;
            if (!pack.escaped[p]) {
                p -= 1;
                continue;
            }
            escaped -= 1;
            const std::int32_t front = kPoints - activeCount;
            if (front != p) pack.Move(front, p);
            list[front] = -1;
            activeCount -= 1;
        }
        gridBehind = true;
    }
    iterationCount += PointStorage::kStepsPerPass;
    convergingCount = activeCount;
}
