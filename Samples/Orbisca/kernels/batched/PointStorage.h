// Point storage of the batched kernel: one record per point, so that a worker thread touches
// only the records of its own pair. z starts at c (the first step from z = 0 is taken as done).
#pragma once

#include <cstdint>
#include <memory>

// One grid point.
struct PointRecord {
    double zRe, zIm;       // current orbit value
    double cRe, cIm;       // the point's c
    std::uint32_t count;   // bits 0-30: passes advanced; bit 31: escaped
};

class PointStorage {
public:
    static constexpr int kStepsPerPass = 6;
    static constexpr bool kZStartsAtC = true;

    // Replaces the storage with `points` zero-filled records.
    void Allocate(int points) { records.reset(new PointRecord[points]()); }

    double ZRe(int i) const { return records[i].zRe; }
    double ZIm(int i) const { return records[i].zIm; }
    double CRe(int i) const { return records[i].cRe; }
    double CIm(int i) const { return records[i].cIm; }
    std::uint32_t Count(int i) const { return records[i].count; }

    void SetZ(int i, double re, double im) { records[i].zRe = re; records[i].zIm = im; }
    void SetC(int i, double re, double im) { records[i].cRe = re; records[i].cIm = im; }
    void SetCount(int i, std::uint32_t count) { records[i].count = count; }
    // Copies everything of point `from` to point `to`.
    void CopyPoint(int from, int to) { records[to] = records[from]; }

    PointRecord* Records() { return records.get(); }

private:
    std::unique_ptr<PointRecord[]> records;
};
