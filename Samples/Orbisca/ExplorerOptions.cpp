// The explorer's command-line options.
#include "ExplorerOptions.h"

#include <cstddef>

namespace {

struct Option {
    const char* name;
    const char* values;  // their names, for the help line
    std::size_t count;   // how many values follow
    const char* help;
    // Takes the values into the options; false with the reason where they are bad.
    bool (*take)(const std::vector<std::string>& values, ExplorerOptions& options, std::string& error);
};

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

bool TakeHelp(const std::vector<std::string>&, ExplorerOptions& options, std::string&) {
    options.help = true;
    return true;
}

const Option kOptions[] = {
    {"--view", "RE IM HALF", 3,
     "start at the view of centre (RE, IM) and half-extent HALF, decimal numbers of any length", TakeView},
    {"--help", "", 0, "print these options and leave", TakeHelp},
};

}  // namespace

bool ExplorerOptions::Parse(const std::vector<std::string>& arguments, ExplorerOptions& options, std::string& error) {
    for (std::size_t at = 0; at < arguments.size();) {
        const Option* option = nullptr;
        for (const Option& candidate : kOptions) {
            if (arguments[at] == candidate.name) option = &candidate;
        }
        if (option == nullptr) {
            error = "unknown option \"" + arguments[at] + "\"";
            return false;
        }
        if (arguments.size() - at - 1 < option->count) {
            error = std::string(option->name) + " needs " + option->values;
            return false;
        }
        const std::vector<std::string> values(arguments.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                              arguments.begin() + static_cast<std::ptrdiff_t>(at + 1 + option->count));
        std::string why;
        if (!option->take(values, options, why)) {
            error = std::string(option->name) + ": " + why;
            return false;
        }
        at += 1 + option->count;
    }
    return true;
}

std::string ExplorerOptions::Usage(const std::string& program) {
    std::string usage = "Usage: " + program + " [options]\n";
    for (const Option& option : kOptions) {
        std::string head = std::string("  ") + option.name + (option.count > 0 ? " " : "") + option.values;
        if (head.size() < 22) head.resize(22, ' ');
        usage += head + "  " + option.help + "\n";
    }
    return usage;
}

ExplorerOptions& ExplorerOptions::AtStart() {
    static ExplorerOptions options;
    return options;
}
