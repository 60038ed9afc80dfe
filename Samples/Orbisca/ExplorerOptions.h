// The explorer's command-line options, in one table with a help line each:
//   --view RE IM HALF            start at the view of centre (RE, IM) and half-extent HALF
//                                (decimals of any length); a location as L notes it, with
//                                "formula NAME" and "julia RE IM" after HALF, is read whole
//   --formula NAME               start with the formula NAME (else the one last chosen)
//   --julia RE IM                start in the Julia set of the constant (RE, IM)
//   --render WIDTH HEIGHT FILE   render the view into a PNG file without a window, and leave
//   --passes N | --iterations N | --until-settled
//                                how long an export iterates each point: N passes, N steps
//                                (rounded up to whole passes), or until settled (the default)
//   --keep-partial               an interrupted export still writes what it has
//   --help                       print the options and leave
// The program reads them first thing in main (Main.cpp), before any window opens: a bad option
// stops it there with a message naming the option and exit code 2.
#pragma once

#include "ExactView.h"
#include "formulas/Plane.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ExplorerOptions {
    std::unique_ptr<ExactView> view;  // --view, when given
    bool help = false;                // --help
    bool formulaGiven = false;        // --formula, and its formula
    Formula formula = Formula::kMandelbrot;
    bool julia = false;               // --julia, and its constant (checked)
    std::string juliaRe, juliaIm;
    // --render and the options that only go with it.
    bool render = false;
    int renderWidth = 0, renderHeight = 0;
    std::string renderFile;
    std::uint32_t passes = 0;      // --passes
    std::uint32_t iterations = 0;  // --iterations (steps; an export rounds them up to whole passes)
    bool untilSettled = false;
    bool keepPartial = false;

    // The largest picture side an export takes.
    static constexpr int kLargestSide = 65536;

    // Reads the arguments (without the program's name); false, with a message naming the option,
    // where one is unknown, lacks values or has a bad value.
    static bool Parse(const std::vector<std::string>& arguments, ExplorerOptions& options, std::string& error);
    // The options and their help lines, for --help and for messages.
    static std::string Usage(const std::string& program);
    // The options the program was started with.
    static ExplorerOptions& AtStart();
    // The plane to start in: the formula given, else the one saved (`savedFormula`, reported and
    // replaced by z^2 + c where there is no such formula); a Julia set where --julia was given.
    Plane StartingPlane(const std::string& savedFormula) const;
};
