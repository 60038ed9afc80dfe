// The view the explorer shows: its centre in arbitrary precision (MPFR) and its half-extent (a
// double's mantissa with an exponent of any size), so that views far finer than doubles resolve
// are located exactly. The explorer's double centre and half-extent are this view's roundings.
// While doubles resolve a view's grid comfortably (NeedsPerturbation() is false), navigation
// computes the next view in doubles as it always has, and this class holds the result; below
// that, every step is taken here, exactly.
#pragma once

#include "kernels/perturbation/FloatExp.h"

#include <mpfr.h>

#include <string>

class ExactView {
public:
    static constexpr int kSide = 512;  // grid points across the view
    // The finest view supported: the half-extent's binary exponent stays above this
    // (2^-3330 is about 2.8e-1003).
    static constexpr long kFinestExponent = -3330;
    // Every coordinate of a view stays within this distance of 0 (there the orbits' first steps
    // and everything the status shows stay finite).
    static constexpr double kPlaneEdge = 64.0;

    ExactView();  // the centre 0, half-extent 1
    ExactView(double centreX, double centreY, double halfExtent);
    ExactView(const ExactView& other);
    ExactView& operator=(const ExactView& other);
    ~ExactView();

    // Reads decimal numbers of any length; false, with the reason, where one is not a finite
    // number or the half-extent is not above 0.
    static bool FromText(const std::string& re, const std::string& im, const std::string& half, ExactView& view,
                         std::string& error);

    // The limit the view meets, as the status line names it: "edge of the plane" or "deepest
    // zoom supported (half-extent 1e-1000)"; empty when it meets none.
    std::string LimitMet() const;

    // The roundings to doubles (the half-extent 0 or subnormal below the doubles' range).
    double CentreX() const;
    double CentreY() const;
    double HalfExtent() const;
    FloatExp HalfExtentExp() const;
    // The binary exponent of the half-extent (half-extent in [2^(e-1), 2^e)).
    long HalfExtentExponent() const { return mpfr_get_exp(half); }

    // Whether the grid is too fine for doubles to compute comfortably: a grid spacing below 4096
    // units in the last place of the view's largest coordinate. Above it, rounding c or a step
    // of an orbit moves a point by at most 1/4096 of its distance to the next grid point (plain
    // doubles give the picture exact arithmetic gives); below it, grid points merge into blocks
    // as the spacing nears one unit, so the points are followed as differences from a reference.
    bool NeedsPerturbation() const;
    // Whether the differences need an exponent beyond a double's: a spacing below 2^-1005 (a
    // half-extent below about 1e-300), where products of differences would become subnormal.
    bool NeedsExtendedExponent() const;

    // The same view moved by whole grid spacings (2 * half-extent / 512), exactly.
    void Pan(int dx, int dy);
    // The half-extent multiplied or divided by `factor`, rounded to a double's mantissa (as
    // doubles would round it).
    void ScaleHalfExtent(double factor);
    void DivideHalfExtent(double divisor);
    // The half-extent at most `largest`.
    void LimitHalfExtent(double largest);
    // The view of the square of grid pixels x0..x1, y0..y1 (corners' grid coordinates, x0 < x1).
    void ZoomToBox(int x0, int y0, int x1, int y1);
    // The view with the half-extent multiplied by `factor` about grid pixel (px, py), which keeps
    // its place in the picture.
    void ZoomAbout(int px, int py, double factor);

    // The grid point at (column, row) minus (re, im), as FloatExp.
    void OffsetOfGridPoint(double column, double row, mpfr_srcptr re, mpfr_srcptr im, FloatExp& offsetRe,
                           FloatExp& offsetIm) const;
    // The sign of the grid point's real part at `position` (a column), or of its imaginary part
    // (a row), minus `value`: exactly, at any depth.
    int CompareGridCoordinate(double position, bool imaginary, double value) const;
    // The distance of the centre from (re, im) in half-extents, the larger of the two axes.
    double DistanceInHalfExtents(mpfr_srcptr re, mpfr_srcptr im) const;

    // The significant digits that locate `value` to a grid spacing (at least 6), and whether
    // either part of the centre needs more than 6.
    int LocatingDigits(mpfr_srcptr value) const;
    bool NeedsMoreDigits() const;
    // The centre's parts, the half-extent and the zoom (1.3 / half-extent) as decimal text with
    // `digits` significant digits (%g style); the real or imaginary part of the grid point at
    // (column, row) with the digits that locate it.
    std::string CentreReText(int digits) const;
    std::string CentreImText(int digits) const;
    std::string GridPointText(int column, int row, bool imaginary) const;
    std::string HalfExtentText(int digits) const;
    std::string ZoomText() const;
    // The centre with every digit it holds (at least a double's 17) and the half-extent with a double's 17, as "RE IM" and
    // "RE IM HALF" (what --view reads).
    std::string CentreText() const;
    std::string LocationText() const;

    mpfr_srcptr Re() const { return re; }
    mpfr_srcptr Im() const { return im; }
    // Bits enough for everything at this depth: 64 below the grid spacing.
    mpfr_prec_t WorkingPrecision() const;

    bool operator==(const ExactView& other) const;

private:
    // Digits enough to give the centre back to the last bit held (at least a double's 17).
    int FullDigits() const;
    // Raises the centre's precision to the working precision (never lowers it: no digit is lost).
    void KeepPrecision();
    // The grid spacing, 2 * half-extent / 512, into `spacing` (exact).
    void Spacing(mpfr_ptr spacing) const;

    mpfr_t re, im;  // the centre
    mpfr_t half;    // the half-extent, 53 bits
};
