// Point storage of the serial kernel: separate arrays of z pairs, c pairs and counts, each
// walked by the one-step pass, and the saved z pairs of the cycle checks (Settling.h), which
// listing a point for the passes sets to its z of that moment. In a parameter plane z starts at
// 0, in a Julia set at the point itself.
#pragma once

#include <cstdint>
#include <memory>

class PointStorage {
public:
    static constexpr int kStepsPerPass = 1;
    static constexpr bool kZStartsAtC = false;
    static constexpr const char* kKernelName = "serial";

    // Makes the storage hold `points` points, in the memory it has where the number is the same
    // (so that a field set up anew takes no fresh pages). New memory is zero; memory kept is not
    // cleared: set-up gives every point its c, z and count, and a point's saved z is set at its
    // first cycle check before it is compared.
    void Allocate(int points) {
        if (points == allocated) return;
        z.reset(new double[2 * points]());
        c.reset(new double[2 * points]());
        saved.reset(new double[2 * points]());
        counts.reset(new std::uint32_t[points]());
        allocated = points;
    }

    // The same: the serial pass has no working copy.
    void AllocateGrid(int points) { Allocate(points); }

    double ZRe(int i) const { return z[2 * i]; }
    double ZIm(int i) const { return z[2 * i + 1]; }
    double CRe(int i) const { return c[2 * i]; }
    double CIm(int i) const { return c[2 * i + 1]; }
    std::uint32_t Count(int i) const { return counts[i]; }

    void SetZ(int i, double re, double im) { z[2 * i] = re; z[2 * i + 1] = im; }
    void SetC(int i, double re, double im) { c[2 * i] = re; c[2 * i + 1] = im; }
    void SetCount(int i, std::uint32_t count) { counts[i] = count; }
    // Copies everything of point `from` to point `to`.
    void CopyPoint(int from, int to) {
        SetZ(to, ZRe(from), ZIm(from));
        SetC(to, CRe(from), CIm(from));
        counts[to] = counts[from];
    }

    const std::uint32_t* Counts() const { return counts.get(); }
    // The serial pass works on the grid itself: there is no working copy to fill or write back;
    // listing points only sets their saved z.
    void Gather(const std::int32_t* list, int first, int end) {
        for (int p = first; p < end; ++p) {
            saved[2 * list[p]] = z[2 * list[p]];
            saved[2 * list[p] + 1] = z[2 * list[p] + 1];
        }
    }
    void Scatter(const std::int32_t*, int, int) {}

    double* ZPairs() { return z.get(); }
    double* SavedZPairs() { return saved.get(); }
    const double* CPairs() const { return c.get(); }
    std::uint32_t* Counts() { return counts.get(); }

private:
    std::unique_ptr<double[]> z;
    std::unique_ptr<double[]> c;
    std::unique_ptr<double[]> saved;
    std::unique_ptr<std::uint32_t[]> counts;
    int allocated = 0;
};
