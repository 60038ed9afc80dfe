// The field dump for checks: where KEZ_DUMP names a file, the explorer writes its field there at
// shutdown, as the header line
//   orbisca-dump 1 <centre re> <centre im> <half-extent> <iteration count>
// in the parameter plane of z^2 + c, and in any other plane
//   orbisca-dump 2 <centre re> <centre im> <half-extent> <iteration count> <name> <julia re> <julia im>
// with the name of what the points run (Plane::RunName: the formula's, "julia" for a Julia set
// of z^2 + c, the formula's with "-julia" for another's) and the Julia constant ("0 0" where
// there is none); the numbers are decimals, every digit the view holds. Then 512 x 512
// little-endian unsigned 32-bit values, row by row: each point's pass count, bit 31 its escape
// flag.
#include "OrbiscaApp.h"

#include "diagnostics/Console.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

void OrbiscaApp::DeInit() {
    const char* path = std::getenv("KEZ_DUMP");
    if (path == nullptr || *path == '\0') return;
    if (WriteFieldDump(path)) {
        Console::Print("The field was written to %s.", path);
    } else {
        Console::Print("$3Error:$0 The field could not be written to %s.", path);
    }
}

bool OrbiscaApp::WriteFieldDump(const std::string& path) const {
    const Plane& plane = field.CurrentPlane();
    std::string header = std::string("orbisca-dump ") + (plane.IsDefault() ? "1 " : "2 ") + CurrentView().LocationText() +
                         " " + std::to_string(static_cast<long long>(field.iterationCount));
    if (!plane.IsDefault()) {
        header += " " + plane.RunName() + " " + (plane.julia ? plane.juliaReText + " " + plane.juliaImText : "0 0");
    }
    header += "\n";
    std::vector<unsigned char> counts(static_cast<std::size_t>(PointField::kPoints) * 4);
    for (int i = 0; i < PointField::kPoints; ++i) {
        const std::uint32_t count = field.State(i).count;
        for (int byte = 0; byte < 4; ++byte) {
            counts[static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(byte)] =
                static_cast<unsigned char>(count >> (8 * byte));
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                         std::fwrite(counts.data(), 1, counts.size(), file) == counts.size();
    return std::fclose(file) == 0 && written;
}
