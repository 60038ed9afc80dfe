// The batched pass: the active points advance six steps in their working copy, in vectors as
// wide as the processor has, the list split over the workers in contiguous ranges; the escaped
// points are written back to the grid and compacted out of the list (by the workers when many
// escape at once). The order inside the active region is free; the points' states are exact.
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

// Many escapes at once (the first passes of a new field): each worker packs the survivors of its
// own contiguous range towards the range's end, keeping their order; then the ranges' blocks of
// survivors are joined at the end of the list, by all workers where a block and its place do not
// overlap. Returns the new active count.
std::int32_t CompactInParallel(PointStorage& points, std::int32_t* list, std::int32_t first, std::int32_t end) {
    const PointPack pack = points.Pack(list);
    std::vector<std::int32_t> rangeEnd, survivors;
#pragma omp parallel
    {
        const int threads = omp_get_num_threads(), thread = omp_get_thread_num();
#pragma omp single
        {
            rangeEnd.assign(static_cast<std::size_t>(threads), 0);
            survivors.assign(static_cast<std::size_t>(threads), 0);
        }
        const std::int32_t size = end - first;
        const std::int32_t from = first + static_cast<std::int32_t>(static_cast<std::int64_t>(size) * thread / threads);
        const std::int32_t to = first + static_cast<std::int32_t>(static_cast<std::int64_t>(size) * (thread + 1) / threads);
        // Up to 64 positions at a time, from the top; survivors before the first escape stay put.
        std::int32_t write = to - 1;
        for (std::int32_t top = to; top > from;) {
            const std::int32_t bottom = std::max(from, top - 64);
            std::uint64_t survivors = ~EscapeBits(pack.escaped + bottom, 64);
            if (top - bottom < 64) survivors &= (std::uint64_t{1} << (top - bottom)) - 1;
            if (write == top - 1 && survivors == std::uint64_t{~0ull} >> (64 - (top - bottom))) {
                write = bottom - 1;
            } else {
                while (survivors != 0) {
                    const int highest = 63 - __builtin_clzll(survivors);
                    survivors ^= std::uint64_t{1} << highest;
                    const std::int32_t p = bottom + highest;
                    if (write != p) {
                        points.MovePacked(p, write);
                        list[write] = list[p];
                    }
                    --write;
                }
            }
            top = bottom;
        }
        rangeEnd[static_cast<std::size_t>(thread)] = to;
        survivors[static_cast<std::size_t>(thread)] = to - 1 - write;
    }
    constexpr std::int32_t kPiece = 4096;
    std::int32_t front = end;
    for (std::size_t t = rangeEnd.size(); t-- > 0;) {
        const std::int32_t count = survivors[t], at = rangeEnd[t] - count, target = front - count;
        front = target;
        if (at == target || count == 0) continue;
        auto move = [&](std::int32_t offset, std::int32_t length) {
            points.MovePackedRange(at + offset, target + offset, length);
            std::memcpy(list + target + offset, list + at + offset, static_cast<std::size_t>(length) * sizeof(std::int32_t));
        };
        if (target - at >= count) {
            // The block and its place are apart: the pieces can move side by side.
            const std::int32_t pieces = (count + kPiece - 1) / kPiece;
#pragma omp parallel for schedule(static)
            for (std::int32_t piece = 0; piece < pieces; ++piece) {
                move(piece * kPiece, std::min(kPiece, count - piece * kPiece));
            }
        } else {
            // Overlapping: pieces no longer than the distance, from the top down.
            const std::int32_t step = target - at;
            for (std::int32_t offset = count; offset > 0;) {
                const std::int32_t length = std::min(step, offset);
                offset -= length;
                move(offset, length);
            }
        }
    }
    for (std::int32_t p = first; p < front; ++p) list[p] = -1;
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
        std::int32_t escaped = ChosenPass()(pack, kPoints - activeCount, kPoints);
        if (escaped > activeCount / 8) {
            activeCount = CompactInParallel(points, list, kPoints - activeCount, kPoints);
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
            if (front != p) {
                points.MovePacked(front, p);
                list[p] = list[front];
            }
            list[front] = -1;
            activeCount -= 1;
        }
        gridBehind = true;
    }
    iterationCount += PointStorage::kStepsPerPass;
    convergingCount = activeCount;
}
