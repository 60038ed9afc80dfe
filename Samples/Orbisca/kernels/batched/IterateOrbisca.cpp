// The batched pass: the active points advance six steps in their working copy, in vectors as
// wide as the processor has, the list split over the workers in contiguous ranges; then the
// escaped points are written back to the grid and compacted out of the list.
#include "PackPass.h"
#include "PointField.h"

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
        ChosenPass()(points.Pack(), kPoints - activeCount, kPoints);
        // Compaction: an escaped point's state goes back to the grid with its flag, and the
        // entry at the front of the active region takes its place and is examined next.
        const PointPack pack = points.Pack();
        std::int32_t* list = activeList.get();
        std::int32_t p = kPoints - 1;
        for (std::int32_t n = activeCount; n > 0; --n) {
            if (!pack.escaped[p]) {
                p -= 1;
                continue;
            }
            const std::int32_t front = kPoints - activeCount;
            points.WriteBack(list[p], p, kEscaped);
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
