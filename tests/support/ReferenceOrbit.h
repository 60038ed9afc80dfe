// The explorer's rules evaluated plainly, one point at a time, as the oracle of the kernel and
// picture tests: a point's orbit under either kernel, and the whole 512 x 512 field with its set-
// up, its pan and its picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {

// Batched: z starts at c, six steps a pass, tested after the sixth. Serial: z starts at 0, one
// step a pass, tested after it. A point escapes unless |z|^2 < 4 (an overflowed, NaN orbit
// escapes).
enum class Kernel { Batched, Serial };

struct ReferencePoint {
    double zRe, zIm, cRe, cIm;
    std::uint32_t count = 0;
    bool escaped = false;

    ReferencePoint(Kernel kernel, double re, double im)
        : zRe(kernel == Kernel::Batched ? re : 0.0), zIm(kernel == Kernel::Batched ? im : 0.0), cRe(re), cIm(im) {}

    void Pass(Kernel kernel) {
        if (escaped) return;
        count += 1;
        if (kernel == Kernel::Batched) {
            for (int step = 0; step < 6; ++step) {
                double re = (zRe * zRe - zIm * zIm) + cRe;
                zIm = (zIm * zRe) * 2.0 + cIm;
                zRe = re;
            }
            escaped = !(zIm * zIm + zRe * zRe < 4.0);
        } else {
            double re = (zRe * zRe - zIm * zIm) + cRe;
            double im = (zRe * 2.0) * zIm + cIm;
            zRe = re;
            zIm = im;
            escaped = !(im * im + re * re < 4.0);
        }
    }
    std::uint32_t Flagged() const { return count | (escaped ? 0x80000000u : 0u); }
};

// The grid value of column (or row) k of a rectangle side from `from` to `to`.
inline double GridValue(int k, double from, double to) { return k * (to - from) * (1.0 / 512.0) + from; }

class ReferenceField {
public:
    static constexpr int kSide = 512;

    explicit ReferenceField(Kernel kernelKind) : kernel(kernelKind) {}

    void Setup(double left, double top, double right, double bottom) {
        points.clear();
        for (int i = 0; i < kSide * kSide; ++i) {
            points.emplace_back(kernel, GridValue(i % kSide, left, right), GridValue(i / kSide, top, bottom));
        }
        iterations = 0;
    }

    // Moves every point by (-dx, -dy) cells and starts the uncovered strips over the new rectangle.
    void Shift(int dx, int dy, double left, double top, double right, double bottom) {
        std::vector<ReferencePoint> moved;
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                int sourceRow = row + dy, sourceColumn = column + dx;
                bool inside = sourceRow >= 0 && sourceRow < kSide && sourceColumn >= 0 && sourceColumn < kSide;
                moved.push_back(inside ? points[static_cast<std::size_t>(sourceRow * kSide + sourceColumn)]
                                       : ReferencePoint(kernel, GridValue(column, left, right),
                                                        GridValue(row, top, bottom)));
            }
        }
        points = std::move(moved);
    }

    // One frame's budget on an infinitely fast machine: 100 passes, none once every point has
    // escaped after at least one pass.
    void Frame() {
        for (int pass = 0; pass < 100; ++pass) {
            if (iterations != 0 && std::none_of(points.begin(), points.end(), [](const ReferencePoint& p) { return !p.escaped; })) {
                return;
            }
            for (ReferencePoint& point : points) point.Pass(kernel);
            iterations += 1;
        }
    }

    // The picture: escaped points from the palette between the smallest and largest count,
    // still-iterating points black; all transparent black with fewer than two counts; a white frame.
    std::vector<std::uint32_t> Picture(const std::vector<std::uint32_t>& palette) const {
        std::uint32_t smallest = 0xFFFFFFFFu, largest = 0;
        for (const ReferencePoint& p : points) {
            if (!p.escaped) continue;
            smallest = std::min(smallest, p.count);
            largest = std::max(largest, p.count);
        }
        std::vector<std::uint32_t> picture(points.size(), 0u);
        if (largest > smallest) {
            for (std::size_t i = 0; i < points.size(); ++i) {
                const ReferencePoint& p = points[i];
                if (!p.escaped) {
                    picture[i] = 0xFF000000u;
                    continue;
                }
                std::uint64_t index = static_cast<std::uint64_t>(p.count - smallest) * 4096 / (largest - smallest);
                picture[i] = palette[std::min<std::uint64_t>(index, 4095)];
            }
        }
        for (int k = 0; k < kSide; ++k) {
            picture[static_cast<std::size_t>(k)] = picture[static_cast<std::size_t>((kSide - 1) * kSide + k)] = 0xFFFFFFFFu;
            picture[static_cast<std::size_t>(k * kSide)] = picture[static_cast<std::size_t>(k * kSide + kSide - 1)] = 0xFFFFFFFFu;
        }
        return picture;
    }

    Kernel kernel;
    std::vector<ReferencePoint> points;
    int iterations = 0;
};

}  // namespace testsupport
