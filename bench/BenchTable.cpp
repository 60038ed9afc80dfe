// Printing the benchmark table.
#include "BenchTable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

namespace bench {

std::string Format(double value, int digits, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f%s", digits, value, unit);
    return text;
}

void PrintTable(const std::vector<Row>& rows) {
    std::string cpu = "unknown";
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("model name", 0) == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    }
    std::printf("\nCPU: %s, %u hardware threads\n\n", cpu.c_str(), std::thread::hardware_concurrency());
    // Columns as wide as their widest entry.
    std::vector<Row> table = {{"figure", "target", "measured", "result"}};
    table.insert(table.end(), rows.begin(), rows.end());
    std::size_t width[4] = {0, 0, 0, 0};
    for (const Row& row : table) {
        const std::string* cells[4] = {&row.figure, &row.target, &row.measured, &row.verdict};
        for (int c = 0; c < 4; ++c) width[c] = std::max(width[c], cells[c]->size());
    }
    auto print = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        std::printf("| %-*s | %-*s | %-*s | %-*s |\n", static_cast<int>(width[0]), a.c_str(), static_cast<int>(width[1]),
                    b.c_str(), static_cast<int>(width[2]), c.c_str(), static_cast<int>(width[3]), d.c_str());
    };
    print(table[0].figure, table[0].target, table[0].measured, table[0].verdict);
    print(std::string(width[0], '-'), std::string(width[1], '-'), std::string(width[2], '-'), std::string(width[3], '-'));
    for (std::size_t r = 1; r < table.size(); ++r) print(table[r].figure, table[r].target, table[r].measured, table[r].verdict);
}

}  // namespace bench
