// The performance figures of the explorer: the Orbisca pass against the pass as first designed
// and against the machine's ceiling, the picture and a whole frame, and whole headless runs.
// Prints one table of figures, targets and results (bench/run).
#include "BenchTable.h"
#include "OrbiscaApp.h"
#include "ReferencePasses.h"

#include "app/AppGlobals.h"
#include "app/AppLifecycle.h"
#include "app/FrameDrivers.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWarmPasses = 200;
constexpr double kHome[4] = {-2.05, -1.3, 0.55, 1.3};

void Home(PointField& field, int passes) {
    field.SetupField(kHome[0], kHome[1], kHome[2], kHome[3]);
    for (int pass = 0; pass < passes; ++pass) field.IterateOrbisca();
}

void HomeReference(reference::RecordField& field, int passes) {
    field.Setup(kHome[0], kHome[1], kHome[2], kHome[3], true);
    for (int pass = 0; pass < passes; ++pass) field.PairPass();
}

int activeAfterWarmUp = 0;

void PassAfterWarmUp(benchmark::State& state) {
    omp_set_num_threads(static_cast<int>(state.range(0)));
    PointField field;
    Home(field, kWarmPasses);
    for (auto _ : state) field.IterateOrbisca();
    omp_set_num_threads(omp_get_num_procs());
}

void ReferencePassAfterWarmUp(benchmark::State& state) {
    reference::RecordField field;
    HomeReference(field, kWarmPasses);
    for (auto _ : state) field.PairPass();
}

void FirstPass(benchmark::State& state) {
    PointField field;
    for (auto _ : state) {
        state.PauseTiming();
        Home(field, 0);
        state.ResumeTiming();
        field.IterateOrbisca();
    }
}

void ReferenceFirstPass(benchmark::State& state) {
    reference::RecordField field;
    for (auto _ : state) {
        state.PauseTiming();
        HomeReference(field, 0);
        state.ResumeTiming();
        field.PairPass();
    }
}

// The step formula in registers for `points` points (0: the active points of the warmed-up
// field), on every worker.
void Roofline(benchmark::State& state) {
    const long long points = state.range(0) > 0 ? state.range(0) : activeAfterWarmUp;
    const long long pointSteps = points * 6;
    for (auto _ : state) {
        double sink = 0;
#pragma omp parallel reduction(+ : sink)
        sink += reference::RooflineSteps(pointSteps / omp_get_num_threads());
        benchmark::DoNotOptimize(sink);
    }
}

// A headless explorer for the picture and frame figures: its window, engine and data.
struct Explorer {
    fs::path folder;
    OrbiscaApp* app = nullptr;

    Explorer() {
        folder = fs::temp_directory_path() / ("orbisca-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        fs::create_directory_symlink(SHIPPED_SYSTEM_DATA, folder / "systemData");
        fs::create_directory_symlink(SHIPPED_DATA, folder / "data");
        std::ofstream(folder / "settings.ini", std::ios::binary) << "bShowAtStartup=0\r\ndevMode=2\r\n";
        fs::current_path(folder);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        g_app = app = new OrbiscaApp();
        static char commandLine[] = "";
        AppStartup(commandLine, nullptr);
        win32::ShowWindow(g_hWnd, win32::SW_SHOWDEFAULT);
        win32::MSG msg{};
        while (win32::PeekMessageA(&msg, g_hWnd, 0, 0, win32::PM_REMOVE)) win32::DispatchMessageA(&msg);
    }
    ~Explorer() {
        AppShutdown();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(folder);
    }
};

Explorer* explorer = nullptr;

void DrawPicture(benchmark::State& state) {
    OrbiscaApp& app = *explorer->app;
    Home(app.field, 300);
    for (auto _ : state) app.DrawOrbisca(*app.fieldTexture);
}

// A frame whose field is finished: every point outside the set escapes within a few passes.
void FinishedFrame(benchmark::State& state) {
    OrbiscaApp& app = *explorer->app;
    app.field.SetupField(-3.0, -1.5, -2.2, 1.5);
    for (int pass = 0; pass < 2000 && app.field.activeCount > 0; ++pass) app.field.IterateOrbisca();
    for (auto _ : state) {
        AppFrameMove();
        AppRender();
    }
}

struct RunFigures {
    double seconds = 0;
    long peakKilobytes = 0;
};

// The "VmHWM" (peak resident memory) line of a /proc status file, in kilobytes; 0 when missing.
long PeakKilobytesIn(const std::string& statusPath) {
    std::ifstream status(statusPath);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Waits for `child` and, with `peakKilobytes`, follows its peak resident memory from the
// moment it runs the program. (The rusage of a forked child would report this benchmark's own
// memory, since exec keeps the peak of the address space it replaces.)
int WaitFor(pid_t child, long* peakKilobytes) {
    int status = 0;
    if (peakKilobytes == nullptr) {
        waitpid(child, &status, 0);
        return status;
    }
    const std::string proc = "/proc/" + std::to_string(child);
    const fs::path program = fs::canonical(ORBISCA_PROGRAM);
    while (waitpid(child, &status, WNOHANG) == 0) {
        std::error_code error;
        if (fs::read_symlink(proc + "/exe", error) == program) {
            *peakKilobytes = std::max(*peakKilobytes, PeakKilobytesIn(proc + "/status"));
        }
        usleep(2000);
    }
    return status;
}

// Runs the program headless on the virtual clock for `frames` frames in a data folder; with
// `followMemory` also its peak resident memory (the polling costs a little time). `prepare` may
// add to the folder before the run.
RunFigures RunProgram(int frames, bool followMemory = false,
                      const std::function<void(const fs::path&)>& prepare = nullptr) {
    const fs::path folder = fs::temp_directory_path() / ("orbisca-run-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    if (!fs::exists(folder / "systemData")) fs::create_directory_symlink(SHIPPED_SYSTEM_DATA, folder / "systemData");
    std::ofstream(folder / "settings.ini", std::ios::binary) << "bShowAtStartup=0\r\ndevMode=2\r\n";
    if (prepare) prepare(folder);
    if (!fs::exists(folder / "data")) fs::create_directory_symlink(SHIPPED_DATA, folder / "data");
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("KEZ_CLOCK", "virtual", 1);
        setenv("KEZ_FRAMES", std::to_string(frames).c_str(), 1);
        execl(ORBISCA_PROGRAM, ORBISCA_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    RunFigures figures;
    const int status = WaitFor(child, followMemory ? &figures.peakKilobytes : nullptr);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("Orbisca failed in a headless run of %d frames (wait status %d)\n", frames, status);
        std::exit(1);
    }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(folder);
    return figures;
}

// A data folder with the shipped palette and a binary resource file of `entries` fonts.
void WriteLargeIndex(const fs::path& folder, std::uint32_t entries) {
    fs::create_directories(folder / "data");
    fs::create_symlink(fs::path(SHIPPED_DATA) / "rainbow.png", folder / "data" / "rainbow.png");
    std::string bytes;
    auto word = [&bytes](std::uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    word(0x59206739u);
    word(entries);
    word(0);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::string name = "font" + std::to_string(i);
        word(4);
        word(static_cast<std::uint32_t>(name.size()));
        bytes += name;
        word(0);
        word(0);
    }
    std::ofstream(folder / "data" / "many.kbi", std::ios::binary) << bytes;
}

// A settings file with `keys` lines that no setting knows before its own two.
void WriteManyUnknownKeys(const fs::path& folder, int keys) {
    std::string text;
    for (int i = 0; i < keys; ++i) text += "unknown" + std::to_string(i) + "=1\r\n";
    std::ofstream(folder / "settings.ini", std::ios::binary) << text << "bShowAtStartup=0\r\ndevMode=2\r\n";
}

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Verdict(bool passed) { return passed ? "pass" : "miss"; }

// Figures from the serial benchmark program, written before this one runs: "name=nanoseconds".
std::map<std::string, double> SerialFigures() {
    std::map<std::string, double> figures;
    const char* path = std::getenv("ORBISCA_SERIAL_FIGURES");
    std::ifstream file(path != nullptr ? path : "");
    for (std::string line; std::getline(file, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) figures[line.substr(0, equals)] = std::stod(line.substr(equals + 1));
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int processors = omp_get_num_procs();
    benchmark::Initialize(&argc, argv);
    bench::Configure(benchmark::RegisterBenchmark("pass_200_threads", PassAfterWarmUp)->Arg(processors)->Iterations(50));
    bench::Configure(benchmark::RegisterBenchmark("pass_200_one_thread", PassAfterWarmUp)->Arg(1)->Iterations(50));
    bench::Configure(benchmark::RegisterBenchmark("reference_pass_200", ReferencePassAfterWarmUp)->Iterations(50));
    bench::Configure(benchmark::RegisterBenchmark("roofline_200", Roofline)->Arg(0)->Iterations(50));
    bench::Configure(benchmark::RegisterBenchmark("roofline_first", Roofline)->Arg(PointField::kPoints)->Iterations(10));
    bench::Configure(benchmark::RegisterBenchmark("first_pass", FirstPass)->Iterations(10));
    bench::Configure(benchmark::RegisterBenchmark("reference_first_pass", ReferenceFirstPass)->Iterations(10));
    bench::Configure(benchmark::RegisterBenchmark("draw_picture", DrawPicture)->Iterations(50));
    bench::Configure(benchmark::RegisterBenchmark("finished_frame", FinishedFrame)->Iterations(50));

    {
        // Known before the benchmarks run, since their repetitions are interleaved.
        PointField field;
        Home(field, kWarmPasses);
        activeAfterWarmUp = field.activeCount;
    }
    explorer = new Explorer();
    bench::MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    delete explorer;

    std::vector<double> runSeconds, startSeconds;
    for (int run = 0; run < 3; ++run) runSeconds.push_back(RunProgram(200).seconds);
    for (int run = 0; run < 5; ++run) startSeconds.push_back(RunProgram(1).seconds);
    const RunFigures long600 = RunProgram(600, true);
    const double largeIndexS = RunProgram(1, false, [](const fs::path& folder) { WriteLargeIndex(folder, 160000); }).seconds;
    const double unknownKeysS =
        RunProgram(1, false, [](const fs::path& folder) { WriteManyUnknownKeys(folder, 2000000); }).seconds;

    const double pass = collector.Median("pass_200_threads"), onePass = collector.Median("pass_200_one_thread");
    const double reference200 = collector.Median("reference_pass_200"), roofline = collector.Median("roofline_200");
    const double first = collector.Median("first_pass"), referenceFirst = collector.Median("reference_first_pass");
    const double rooflineFirst = collector.Median("roofline_first");
    const double draw = collector.Median("draw_picture"), frame = collector.Median("finished_frame");
    const std::map<std::string, double> serial = SerialFigures();
    const double serialPass = serial.count("serial_pass") ? serial.at("serial_pass") : 0;
    const double scalarPass = serial.count("scalar_pass") ? serial.at("scalar_pass") : 0;
    const double startMs = MedianOf(startSeconds) * 1000, runS = MedianOf(runSeconds);
    const double peakMb = static_cast<double>(long600.peakKilobytes) / 1024.0;

    std::vector<bench::Row> rows = {
        {"Orbisca pass after 200 passes (" + std::to_string(activeAfterWarmUp) + " active), " +
             std::to_string(processors) + " threads, vs first design",
         ">= 4x", bench::Format(reference200 / pass, 2, "x (") + bench::Format(pass / 1000, 1, "us)"),
         Verdict(reference200 / pass >= 4)},
        {"Orbisca first pass (262144 active) vs first design", ">= 2x",
         bench::Format(referenceFirst / first, 2, "x (") + bench::Format(first / 1000, 0, "us)"),
         Verdict(referenceFirst / first >= 2)},
        {"  of which the step formula at the roofline (the rest is memory)", "reported",
         bench::Format(100 * rooflineFirst / first, 0, " %"), "reported"},
        {"Orbisca pass, " + std::to_string(processors) + " threads vs 1 thread", ">= 1.7x",
         bench::Format(onePass / pass, 2, "x"), Verdict(onePass / pass >= 1.7)},
        {"Orbisca pass vs roofline (" + std::to_string(reference::RooflineLanes()) + " lanes, same points)", ">= 60 %",
         bench::Format(100 * roofline / pass, 0, " %"), Verdict(roofline / pass >= 0.6)},
        {"OrbiscaSerial pass after 200 passes vs scalar pass", "reported",
         bench::Format(scalarPass / serialPass, 2, "x (") + bench::Format(serialPass / 1000, 0, "us)"), "reported"},
        {"DrawOrbisca on a full field", "<= 1.0 ms", bench::Format(draw / 1e6, 3, " ms"), Verdict(draw / 1e6 <= 1.0)},
        {"whole frame, finished field, 800x600, software device", "<= 3 ms", bench::Format(frame / 1e6, 3, " ms"),
         Verdict(frame / 1e6 <= 3.0)},
        {"headless run of 200 frames at the home view (20,000 passes)", "reported", bench::Format(runS, 2, " s"),
         "reported"},
        {"start-up to the first frame, headless (1-frame run)", "<= 150 ms", bench::Format(startMs, 0, " ms"),
         Verdict(startMs <= 150)},
        {"peak resident memory, 600-frame headless run", "<= 100 MB", bench::Format(peakMb, 1, " MB"),
         Verdict(peakMb <= 100)},
        {"start with a .kbi of 160,000 entries to index (1-frame run)", "< 2 s", bench::Format(largeIndexS, 2, " s"),
         Verdict(largeIndexS < 2)},
        {"start with 2,000,000 unknown keys in settings.ini (1-frame run)", "< 2 s",
         bench::Format(unknownKeysS, 2, " s"), Verdict(unknownKeysS < 2)},
    };
    bench::PrintTable(rows);
    return 0;
}
