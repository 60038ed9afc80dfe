// Printing the benchmark table.
#include "BenchTable.h"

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
    std::printf("| %-62s | %-14s | %-16s | %-8s |\n", "figure", "target", "measured", "result");
    std::printf("|%s|%s|%s|%s|\n", std::string(64, '-').c_str(), std::string(16, '-').c_str(),
                std::string(18, '-').c_str(), std::string(10, '-').c_str());
    for (const Row& row : rows) {
        std::printf("| %-62s | %-14s | %-16s | %-8s |\n", row.figure.c_str(), row.target.c_str(), row.measured.c_str(),
                    row.verdict.c_str());
    }
}

}  // namespace bench
