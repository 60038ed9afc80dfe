// The explorer's command-line options.
#include "ExplorerOptions.h"

#include "diagnostics/Console.h"

#include <cstddef>

namespace {

// Each row of the kOptions table ties an option's name to the function that takes its values.
// Parse finds the row for an argument, cuts off as many values as the row asks for and hands them
// to that function, which checks them and writes them into ExplorerOptions. Rules that join
// several options wait until the last argument is read, so options may come in any order. Usage
// prints the same rows, so a new row is both parsed and listed.
struct Option {
    const char* name;
    const char* values;  // their names, for the help line
    // The take functions index their values without checking the size, so this must cover the
    // highest index they use: TakeRender reads values[2] and needs 3.
    std::size_t count;   // how many values follow
    const char* help;
    // Takes the values into the options; false with the reason where they are bad.
    bool (*take)(const std::vector<std::string>& values, ExplorerOptions& options, std::string& error);
};

// The text is read into a local view first, so a bad number or a view past a limit leaves
// options.view as it was. Where --view is given twice, the later one replaces the earlier.
bool TakeView(const std::vector<std::string>& values, ExplorerOptions& options, std::string& error) {
    ExactView view;
    if (!ExactView::FromText(values[0], values[1], values[2], view, error)) return false;
    const std::string limit = view.LimitMet();
    if (!limit.empty()) {
        error = "the view lies beyond the " + limit;
        return false;
    }
    options.view = std::make_unique<ExactView>(view);
    return true;
}

// StartingPlane looks at the formula only when formulaGiven is set, and that happens only once the
// name has been found.
bool TakeFormula(const std::vector<std::string>& values, ExplorerOptions& options, std::string& error) {
    if (!FormulaByName(values[0], options.formula)) {
        error = "there is no formula \"" + values[0] + "\" (there are " + FormulaNames() + ")";
        return false;
    }
    options.formulaGiven = true;
    return true;
}

// The plane built here serves only to check the constant and is dropped. A --formula may still
// follow, so the constant is kept as text, with all its digits, and StartingPlane builds the plane
// once the formula is settled.
bool TakeJulia(const std::vector<std::string>& values, ExplorerOptions& options, std::string& error) {
    Plane plane;
    if (!Plane::JuliaOf(Formula::kMandelbrot, values[0], values[1], plane, error)) return false;
    options.julia = true;
    options.juliaRe = values[0];
    options.juliaIm = values[1];
    return true;
}

// A whole number from `least` to `most`, or false.
bool WholeNumber(const std::string& text, long long least, long long most, long long& value) {
    // Twelve digits fit easily in a long long, so std::stoll cannot throw here. Signs, spaces and
    // points are refused, and leading zeros count towards the length: "000000000012" reads as 12,
    // but one more zero makes it fail.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoll(text);
    return value >= least && value <= most;
}

// Both sides and the file name are checked before the first option is set, so a refused --render
// changes nothing.
bool TakeRender(const std::vector<std::string>& values, ExplorerOptions& options, std::string& error) {
    long long width = 0, height = 0;
    const std::string range = " is not a whole number from 1 to " + std::to_string(ExplorerOptions::kLargestSide);
    if (!WholeNumber(values[0], 1, ExplorerOptions::kLargestSide, width)) {
        error = "WIDTH \"" + values[0] + "\"" + range;
        return false;
    }
    if (!WholeNumber(values[1], 1, ExplorerOptions::kLargestSide, height)) {
        error = "HEIGHT \"" + values[1] + "\"" + range;
        return false;
    }
    if (values[2].empty()) {
        error = "FILE is empty";
        return false;
    }
    options.render = true;
    options.renderWidth = static_cast<int>(width);
    options.renderHeight = static_cast<int>(height);
    options.renderFile = values[2];
    return true;
}

// N from 1 to 2^31 - 1 into `count`, or false with the reason.
bool TakeCount(const std::string& text, std::uint32_t& count, std::string& error) {
    long long value = 0;
    // The least value is 1 because Parse takes a count of 0 to mean that the option was not given.
    if (!WholeNumber(text, 1, 0x7FFFFFFF, value)) {
        error = "N \"" + text + "\" is not a whole number from 1 to 2147483647";
        return false;
    }
    count = static_cast<std::uint32_t>(value);
    return true;
}

bool TakePasses(const std::vector<std::string>& values, ExplorerOptions& options, std::string& error) {
    return TakeCount(values[0], options.passes, error);
}

bool TakeIterations(const std::vector<std::string>& values, ExplorerOptions& options, std::string& error) {
    return TakeCount(values[0], options.iterations, error);
}

bool TakeUntilSettled(const std::vector<std::string>&, ExplorerOptions& options, std::string&) {
    options.untilSettled = true;
    return true;
}

bool TakeKeepPartial(const std::vector<std::string>&, ExplorerOptions& options, std::string&) {
    options.keepPartial = true;
    return true;
}

bool TakeHelp(const std::vector<std::string>&, ExplorerOptions& options, std::string&) {
    options.help = true;
    return true;
}

// Usage lists the options in this order. An option without values has an empty string and a count
// of 0.
const Option kOptions[] = {
    {"--view", "RE IM HALF", 3,
     "start at the view of centre (RE, IM) and half-extent HALF, decimal numbers of any length; a location "
     "noted with L (\"formula NAME\" and \"julia RE IM\" after HALF) is read whole",
     TakeView},
    {"--formula", "NAME", 1, "start with the formula NAME: mandelbrot, burning-ship or multibrot3", TakeFormula},
    {"--julia", "RE IM", 2, "start in the Julia set of the constant (RE, IM), at most 2 from 0, decimals of any length",
     TakeJulia},
    {"--render", "WIDTH HEIGHT FILE", 3,
     "render the view (--view, or the home view) into the PNG file FILE, WIDTH x HEIGHT pixels, without a window",
     TakeRender},
    {"--passes", "N", 1,
     "with --render: N passes a point (escaped points stop sooner); a pass is six steps in Orbisca and one in "
     "OrbiscaSerial",
     TakePasses},
    {"--iterations", "N", 1,
     "with --render: N steps a point at most, rounded up to whole passes (the same depth in both programs)",
     TakeIterations},
    {"--until-settled", "", 0,
     "with --render: iterate until every point escaped or settled, or escapes stopped (the default)",
     TakeUntilSettled},
    {"--keep-partial", "", 0, "with --render: an interrupted export (Ctrl+C) still writes what it has",
     TakeKeepPartial},
    {"--help", "", 0, "print these options and leave", TakeHelp},
};

// The option an argument names: "--NAME", or within a location as L notes it (right after
// --view's values) the bare words "formula" and "julia".
const Option* OptionNamed(const std::string& argument, bool inLocation) {
    for (const Option& candidate : kOptions) {
        const std::string name = candidate.name;
        // After --view's three values the word "formula" becomes "--formula" and matches that row;
        // anywhere else the bare word is an unknown option.
        const bool locationWord = inLocation && (name == "--formula" || name == "--julia") && "--" + argument == name;
        if (argument == name || locationWord) return &candidate;
    }
    return nullptr;
}

}  // namespace

bool ExplorerOptions::Parse(const std::vector<std::string>& arguments, ExplorerOptions& options, std::string& error) {
    // This turns true after --view and stays true while bare words follow, so "formula NAME julia
    // RE IM" is read whole. An option written with its dashes, other than --view, ends the
    // location.
    bool inLocation = false;
    for (std::size_t at = 0; at < arguments.size();) {
        const Option* option = OptionNamed(arguments[at], inLocation);
        if (option == nullptr) {
            error = "unknown option \"" + arguments[at] + "\"";
            return false;
        }
        // The loop keeps `at` below the size, so the subtraction cannot wrap. With "--view 0 0"
        // there are 3 - 0 - 1 = 2 values left, fewer than 3, and the option is refused.
        if (arguments.size() - at - 1 < option->count) {
            error = std::string(option->name) + " needs " + option->values;
            return false;
        }
        // Values are taken by count alone, whatever they look like, so negative numbers pass, and
        // so would a file name that starts with dashes.
        const std::vector<std::string> values(arguments.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                              arguments.begin() + static_cast<std::ptrdiff_t>(at + 1 + option->count));
        std::string why;
        if (!option->take(values, options, why)) {
            error = std::string(option->name) + ": " + why;
            return false;
        }
        // A noted location goes on after --view's values with its bare words.
        inLocation = arguments[at] == "--view" || (inLocation && arguments[at] != option->name);
        // Steps over the option and its values: 4 places for --view, 1 for --help.
        at += 1 + option->count;
    }
    // The export's own options go only with it, and only one way of ending it.
    const char* exportOnly = options.passes != 0       ? "--passes"
                             : options.iterations != 0 ? "--iterations"
                             : options.untilSettled    ? "--until-settled"
                             : options.keepPartial     ? "--keep-partial"
                                                       : nullptr;
    // Only the first export option found in the order above is named, even where several were
    // given.
    if (exportOnly != nullptr && !options.render) {
        error = std::string(exportOnly) + " goes only with --render";
        return false;
    }
    // Each term counts as 0 or 1, so --passes with --until-settled gives 2 and is refused, while
    // the same option given twice still counts once. --keep-partial is left out because it
    // combines with any of the three.
    if ((options.passes != 0) + (options.iterations != 0) + options.untilSettled > 1) {
        error = "--passes, --iterations and --until-settled exclude each other";
        return false;
    }
    return true;
}

std::string ExplorerOptions::Usage(const std::string& program) {
    std::string usage = "Usage: " + program + " [options]\n";
    for (const Option& option : kOptions) {
        std::string head = std::string("  ") + option.name + (option.count > 0 ? " " : "") + option.values;
        // Pads short heads so that the help texts line up; resizing only when shorter keeps a
        // longer head from being cut. The head of --render has 28 characters and gets 2 spaces.
        if (head.size() < 30) head.resize(30, ' ');
        usage += head + "  " + option.help + "\n";
    }
    return usage;
}

// The one object is built at the first call and returned by reference, so what a caller writes
// into it is seen by every later call.
ExplorerOptions& ExplorerOptions::AtStart() {
    static ExplorerOptions options;
    return options;
}

// The formula is settled before the Julia set is built, because JuliaOf needs it. With --formula
// given, the saved name is not looked at, so a bad one brings no warning.
Plane ExplorerOptions::StartingPlane(const std::string& savedFormula) const {
    Plane plane;
    if (formulaGiven) {
        plane.formula = formula;
    } else if (!FormulaByName(savedFormula, plane.formula)) {
        Console::Print("$2Warning: $0There is no formula \"%s\"; \"mandelbrot\" is used.", savedFormula.c_str());
    }
    if (julia) {
        std::string error;
        Plane::JuliaOf(plane.formula, juliaRe, juliaIm, plane, error);  // checked when the options were read
    }
    return plane;
}
