// The diagnostic displays, built as lines of text; every line fits a 256-character buffer.
#include "app/DiagnosticDisplays.h"

#include "app/Clock.h"
#include "diagnostics/Console.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Builds the diagnostic displays as plain data, DisplayLine values with text, position and colour,
// which RenderInfoAndEndScene draws. HandleDiagnosticKey advances app.diagnosticMode, and
// DiagnosticDisplayLines picks the builder for that mode, which appends to one shared vector.
// Profiler figures cover the last period and are divided by app.framesLastPeriod to give averages
// per frame.
constexpr std::size_t kLineBuffer = 256;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::int32_t kHeadingY = 15;
constexpr std::int32_t kListTop = 25;
constexpr int kConsoleLines = 18;

// Formats a line into a buffer of 256 characters; a longer line is cut.
std::string BoundedLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Keeps at most 255 characters, because vsnprintf reserves the last byte for the terminator. The
// returned string is a copy, so it outlives the local buffer.
std::string BoundedLine(const char* format, ...) {
    char text[kLineBuffer];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// These values are stored in app.diagnosticMode. ModeCount must stay last, as it is the modulus of
// the F1 step, and a new mode also needs a case in DiagnosticDisplayLines.
enum Mode { None = 0, ProfilerTree = 1, ProfilerList = 2, ConsoleView = 3, ResourceList = 4, ModeCount = 5 };

// The bounds are exclusive: exactly 2.0 ms is already green, and 20.0 ms or more is red.
std::uint32_t TimeColour(float milliseconds) {
    if (milliseconds < 2.0f) return 0xFFA0A0A0u;
    if (milliseconds < 10.0f) return 0xFF60FF60u;
    if (milliseconds < 20.0f) return 0xFFFFFF60u;
    return 0xFFFF6060u;
}

// Walks depth first, each child followed by its own subtree. y is shared by reference, so a
// sibling continues below the whole subtree before it. The node passed in gets no line itself, so
// the root is not listed.
void TreeLines(const kez::ProfilerNode& node, std::int32_t depth, std::int32_t& y, std::int32_t leading,
               std::int32_t frames, std::vector<DisplayLine>& lines) {
    for (const auto& child : node.children) {
        lines.push_back(ProfilerLine(child->stats, depth, y, frames));
        y += leading;
        TreeLines(*child, depth + 1, y, leading, frames, lines);
    }
}

void ProfilerLines(bool tree, const kez::KezLibApp& app, std::int32_t leading, std::vector<DisplayLine>& lines) {
    std::int32_t y = kListTop;
    if (tree) {
        TreeLines(kez::ProfilerSystem::Root(), 0, y, leading, app.framesLastPeriod, lines);
    } else {
        for (const kez::ProfilerStats& stats : kez::ProfilerSystem::GlobalList()) {
            lines.push_back(ProfilerLine(stats, 0, y, app.framesLastPeriod));
            y += leading;
        }
    }
    // Both views sum the top-level tree sections.
    float total = 0.0f;
    for (const auto& child : kez::ProfilerSystem::Root().children) total += static_cast<float>(child->stats.lastTicks);
    // Ticks become milliseconds, then an average per frame: 600000 ticks at 1000000 per second
    // over 60 frames give 10 ms.
    const float totalMs = total * 1000.0f / static_cast<float>(Clock::TicksPerSec()) / static_cast<float>(app.framesLastPeriod);
    lines.push_back({"Profiler", 5, kHeadingY, kWhite});
    // y has moved past the last row by now, which puts the total directly under the list.
    lines.push_back({BoundedLine("Total frame time: %3.2fms", totalMs), 5, y, 0xFF8080FFu});
}

void ConsoleLines(std::int32_t leading, std::vector<DisplayLine>& lines) {
    lines.push_back({"Console", 5, kHeadingY, kWhite});
    for (int k = 0; k < kConsoleLines; ++k) {
        // Index 0 lands lowest: with a leading of 10 it is drawn at y 205, and index 17 at y 35.
        lines.push_back({Console::GetLine(k), 5, kListTop + (kConsoleLines - k) * leading, 0xFFC0C0C0u});
    }
}

void ResourceLines(std::int32_t leading, std::vector<DisplayLine>& lines) {
    struct TypeLook {
        const char* name;
        std::uint32_t colour;
    };
    // Indexed by the resource's type number, so the order of entries matters.
    static const TypeLook kLooks[] = {
        {"Resource", 0xFFFF0000u}, {"Texture", 0xFF90FF90u}, {"Geometry", 0xFF90FFFFu}, {"Mesh", 0xFF90FFFFu},
        {"Font", 0xFFFFFF90u},     {"Effect", 0xFF9090FFu},  {"Unknown", 0xFFFF0000u},  {"Unknown", 0xFFFF0000u},
        {"Unknown", 0xFFFF0000u},  {"Window", 0xFFFF90FFu},  {"Static", 0xFFFF90FFu},
    };
    lines.push_back({"Resources", 5, kHeadingY, kWhite});
    std::int32_t y = kListTop;
    for (const kez::RefPtr<kez::Resource>& resource : kez::ResourceManager::Instance().Cache()) {
        const std::int32_t type = resource->GetType();
        // The upper bound must match the last index of kLooks; other types fall back to "Unknown".
        const TypeLook look = type >= 0 && type <= 10 ? kLooks[type] : TypeLook{"Unknown", 0xFFFF0000u};
        const std::string& name = resource->GetName();
        const std::string& file = resource->GetFilename();
        lines.push_back({BoundedLine("%s: %s, %s", look.name, name.empty() ? "(noname)" : name.c_str(),
                                     file.empty() ? "(nofile)" : file.c_str()),
                         5, y, look.colour});
        y += leading;
    }
}

}  // namespace

void HandleDiagnosticKey(kez::KezLibApp& app) {
    if (!Input::IsKeyPressed(kez::key::F1)) return;
    Input::ConsumeKey(kez::key::F1);
    // Wraps after the last display: mode 4 becomes 5 % 5 = 0, which shows none.
    app.diagnosticMode = (app.diagnosticMode + 1) % ModeCount;
}

DisplayLine ProfilerLine(const kez::ProfilerStats& stats, std::int32_t depth, std::int32_t y,
                         std::int32_t framesLastPeriod) {
    const auto& names = kez::ProfilerSystem::NodeNames();
    auto found = names.find(stats.id);
    // The name goes through "%s", so a percent sign in it is not read as a format. An id without a
    // registered name is shown as a number.
    const std::string name = found != names.end() ? BoundedLine("%s", found->second.c_str())
                                                  : BoundedLine("ID %d", static_cast<std::int32_t>(stats.id));
    // A counter has its flag bit set in the id and shows calls instead of time: 90 calls over 60
    // frames read 1.50.
    if (stats.id & kez::kProfileCounter) {
        return {BoundedLine("%s, avg. per frame: %3.2f", name.c_str(), static_cast<double>(stats.lastCalls) / framesLastPeriod),
                10 * depth, y, 0xFFC0C0C0u};
    }
    const float milliseconds = static_cast<float>(static_cast<double>(stats.lastTicks) * 1000.0 / framesLastPeriod /
                                                  static_cast<double>(Clock::TicksPerSec()));
    // The call count is the period's total, while the time beside it is per frame.
    return {BoundedLine("%s, calls: %d, avg. time: %3.2fms", name.c_str(), stats.lastCalls, milliseconds), 10 * depth, y,
            TimeColour(milliseconds)};
}

std::vector<DisplayLine> DiagnosticDisplayLines(const kez::KezLibApp& app, std::int32_t leading) {
    std::vector<DisplayLine> lines;
    switch (app.diagnosticMode) {
        case ProfilerTree: ProfilerLines(true, app, leading, lines); break;
        case ProfilerList: ProfilerLines(false, app, leading, lines); break;
        case ConsoleView: ConsoleLines(leading, lines); break;
        case ResourceList: ResourceLines(leading, lines); break;
        // Mode 0 leaves the list empty, without even a heading.
        default: break;
    }
    return lines;
}
