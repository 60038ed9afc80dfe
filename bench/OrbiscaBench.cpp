// The performance figures of the explorer: the Orbisca pass against the pass as first designed
// and against the machine's ceiling, the picture and a whole frame, and whole headless runs.
// Prints one table of figures, targets and results (bench/run).
#include "BenchTable.h"
#include "DeepFieldSetup.h"
#include "DeepZoomFigures.h"
#include "OrbiscaApp.h"
#include "ReferencePasses.h"

#include "app/AppGlobals.h"
#include "app/AppLifecycle.h"
#include "app/FrameDrivers.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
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

// Makes every settled point of the field live again, at the state full iteration gives it, so
// that the field holds the same live points as a field without settling, and the next pass
// lists rather than compacts (as after a pass with few escapes).
void MakeEveryPointLive(PointField& field) {
    if (field.settledCount == 0) return;
    PointStorage& points = field.MutablePoints();
    for (int i = 0; i < PointField::kPoints; ++i) {
        if (!field.IsSettled(i)) continue;
        const PointField::PointState state = field.State(i);
        points.SetZ(i, state.zRe, state.zIm);
        points.SetCount(i, state.count);
        field.MakeLive(i);
    }
    field.RelistPoints();
    field.MutablePoints().compactInNextPass = false;
}

// The planes whose direct pass is compared with z^2 + c's, each at its home view.
struct FormulaPlane {
    const char* name;
    Plane plane;
};
std::vector<FormulaPlane> FormulaPlanes() {
    std::vector<FormulaPlane> planes;
    for (const Formula formula : kFormulas) {
        Plane plane;
        plane.formula = formula;
        planes.push_back({FormulaName(formula), plane});
    }
    Plane julia;
    std::string error;
    Plane::JuliaOf(Formula::kMandelbrot, "-0.1226", "0.7449", julia, error);
    planes.push_back({"the Julia set of -0.1226 + 0.7449i", julia});
    return planes;
}
std::vector<int> formulaActive;  // live points after the warm-up, by plane

// A field of `plane` at its home view after the warm-up, every point live, the pass count where
// the next passes check no cycles.
void FormulaHome(PointField& field, const Plane& plane) {
    const Plane::Home home = plane.HomeView();
    field.UsePlane(plane);
    field.SetupField(home.re - home.half, home.im - home.half, home.re + home.half, home.im + home.half);
    for (int pass = 0; pass < kWarmPasses; ++pass) field.IterateOrbisca();
}

int activeAfterWarmUp = 0;    // points live after the warm-up without settling
int settledAfterWarmUp = 0;   // of them, settled after the warm-up

// The pass of a plane (its index in FormulaPlanes) at its home view, as PassAfterWarmUp times it.
void FormulaPass(benchmark::State& state) {
    omp_set_num_threads(omp_get_num_procs());
    PointField field;
    FormulaHome(field, FormulaPlanes()[static_cast<std::size_t>(state.range(0))].plane);
    MakeEveryPointLive(field);
    const std::int64_t checkBefore = kWarmPasses / settling::kCheckInterval * settling::kCheckInterval + settling::kCheckInterval;
    field.iterationCount = checkBefore * PointStorage::kStepsPerPass;
    for (auto _ : state) field.IterateOrbisca();
}

// Passes over the home view's points not escaped after the warm-up, every one of them live: the
// work of the first design's pass, whatever settled. The passes timed lie between two cycle
// checks, so that none settles; what a check adds is measured on its own (CheckingPass).
void PassAfterWarmUp(benchmark::State& state) {
    omp_set_num_threads(static_cast<int>(state.range(0)));
    PointField field;
    Home(field, kWarmPasses);
    MakeEveryPointLive(field);
    const std::int64_t checkBefore = kWarmPasses / settling::kCheckInterval * settling::kCheckInterval + settling::kCheckInterval;
    field.iterationCount = checkBefore * PointStorage::kStepsPerPass;
    for (auto _ : state) field.IterateOrbisca();
    omp_set_num_threads(omp_get_num_procs());
}

// The home view's pass 16, its first cycle check, or pass 15 before it, on a field set up anew
// (untimed) for each: what checking adds to a pass over the same points.
void CheckingPass(benchmark::State& state) {
    const int passesBefore = static_cast<int>(state.range(0));
    PointField field;
    for (auto _ : state) {
        state.PauseTiming();
        Home(field, passesBefore);
        state.ResumeTiming();
        field.IterateOrbisca();
    }
}

// A pass after the warm-up as the explorer runs it: the points that settled stay out.
void SettledPassAfterWarmUp(benchmark::State& state) {
    PointField field;
    Home(field, kWarmPasses);
    for (auto _ : state) field.IterateOrbisca();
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

// The picture of a field just zoomed into with the zoom preview on: every point is undecided and
// takes the picture before the change.
void DrawPicturePreview(benchmark::State& state) {
    OrbiscaApp& app = *explorer->app;
    Home(app.field, 300);
    app.DrawOrbisca(*app.fieldTexture);
    app.explorerSettings.zoomPreview = true;
    const ExactView before = app.CurrentView();
    app.ShowView(ExactView(-0.75, 0.0, 1.3 * 0.85));
    app.SetupFieldForView();
    app.PreviewFrom(before, app.field.CurrentPlane());
    for (auto _ : state) app.DrawOrbisca(*app.fieldTexture);
    app.preview.Stop();
    app.explorerSettings.zoomPreview = false;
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

// The process's CPU time (every thread's), in seconds.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median CPU time of the explorer's whole frame (its frame move and its render), in
// seconds, over `frames` frames; `beforeEach` runs ahead of every frame, outside the timing.
double MedianFrameCpuSeconds(int frames, const std::function<void()>& beforeEach = nullptr) {
    std::vector<double> times;
    for (int frame = 0; frame < frames; ++frame) {
        if (beforeEach) beforeEach();
        const double start = ProcessCpuSeconds();
        AppFrameMove();
        AppRender();
        times.push_back(ProcessCpuSeconds() - start);
    }
    return MedianOf(times);
}

// A view of the plane by its centre and half-extent.
struct NamedView {
    const char* name;
    double centreX, centreY, half;
};

// Shows `view` in the explorer with a fresh field, as a zoom to it would.
void ShowView(OrbiscaApp& app, const NamedView& view) {
    app.centreX = view.centreX, app.centreY = view.centreY;
    app.halfExtentX = app.halfExtentY = view.half;
    app.field.SetupField(view.centreX - view.half, view.centreY - view.half, view.centreX + view.half,
                         view.centreY + view.half);
}

// The share of a core the explorer takes on the real clock over `seconds` once the home view is
// finished (every point escaped or settled), its frames run as the main loop runs them: drawn
// only where something on screen changed.
double IdleCoreShare(double seconds) {
    OrbiscaApp& app = *explorer->app;
    ShowView(app, {"home", -0.75, 0.0, 1.3});
    for (int frame = 0; frame < 20000 && app.field.activeCount > 0; ++frame) {
        AppFrameMove();
        AppRender();
    }
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        AppFrameMove();
        if (AppFrameMustBeDrawn()) {
            AppRender();
        } else {
            AppSkipRender();
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return (ProcessCpuSeconds() - cpuStart) / elapsed;
}

// The settled-view figures of one view: the CPU time of a frame after `passes` passes, and the
// share of the points inside the set (not escaped by then) that settled.
struct SettledFigures {
    double frameSeconds = 0;
    double settledShare = 0;
};

SettledFigures SettledView(const NamedView& view, int passes) {
    OrbiscaApp& app = *explorer->app;
    ShowView(app, view);
    for (int pass = 0; pass < passes; ++pass) app.field.IterateOrbisca();
    SettledFigures figures;
    figures.settledShare = static_cast<double>(app.field.settledCount) / std::max(app.field.convergingCount, 1);
    figures.frameSeconds = MedianFrameCpuSeconds(100);
    return figures;
}

// A frame of a finished field: with nothing changed (the picture is left alone) and, for
// comparison, with the picture recoloured as every frame once did.
struct FinishedFrames {
    double idleSeconds = 0;
    double recolouredSeconds = 0;
};

FinishedFrames FinishedFrameCpu() {
    OrbiscaApp& app = *explorer->app;
    ShowView(app, {"finished", -2.6, 0.0, 0.4});
    for (int pass = 0; pass < 2000 && app.field.activeCount > 0; ++pass) app.field.IterateOrbisca();
    FinishedFrames figures;
    figures.idleSeconds = MedianFrameCpuSeconds(100);
    figures.recolouredSeconds = MedianFrameCpuSeconds(100, [&app] { app.field.MutablePoints(); });
    return figures;
}

// Fast mode on the real clock: the wall time from a fresh home view until every point has had
// `steps` steps (escaped, settled, or iterated that far), frame by frame.
double FastModeSecondsTo(std::int64_t steps) {
    OrbiscaApp& app = *explorer->app;
    app.explorerSettings.fastMode = true;
    ShowView(app, {"home", -0.75, 0.0, 1.3});
    const auto start = std::chrono::steady_clock::now();
    while (app.field.iterationCount < steps && app.field.activeCount > 0) {
        AppFrameMove();
        AppRender();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    app.explorerSettings.fastMode = false;
    return seconds;
}

struct RunFigures {
    double seconds = 0;
    double processSeconds = 0;  // user and system time, start-up included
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

// Starts `arguments[0]` (found on the PATH) in `folder`, with this process's environment and
// `environment` over it; its error output, and with `quiet` its output too, goes to `errorsFile`
// or to /dev/null. A spawn, not a fork: a forked child copies this benchmark's page tables, and
// that copy and its release count as the child's own system time, growing with the benchmark's
// memory (a 0.28 s deep export read 0.01 s more beside a parent of 1 GB, 0.06 to 0.19 s more beside
// one of 3 GB; this benchmark holds some 130 MB). -1 where it cannot start.
pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& folder,
            const std::vector<std::pair<std::string, std::string>>& environment, const std::string& errorsFile,
            bool quiet) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&name](const auto& pair) { return pair.first == name; });
        if (!replaced) variables.push_back(text);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    auto pointers = [](const std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (const std::string& text : texts) list.push_back(const_cast<char*>(text.c_str()));
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(arguments), envp = pointers(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const char* errors = errorsFile.empty() ? "/dev/null" : errorsFile.c_str();
    if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quiet || !errorsFile.empty()) posix_spawn_file_actions_addopen(&actions, 2, errors, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? child : -1;
}

// Waits for `child` and, with `peakKilobytes`, follows its peak resident memory from the
// moment it runs the program. (The rusage of a started child would report this benchmark's own
// memory, since exec keeps the peak of the address space it replaces.)
int WaitFor(pid_t child, long* peakKilobytes, rusage* usage) {
    int status = 0;
    if (peakKilobytes == nullptr) {
        wait4(child, &status, 0, usage);
        return status;
    }
    const std::string proc = "/proc/" + std::to_string(child);
    const fs::path program = fs::canonical(ORBISCA_PROGRAM);
    while (wait4(child, &status, WNOHANG, usage) == 0) {
        std::error_code error;
        if (fs::read_symlink(proc + "/exe", error) == program) {
            *peakKilobytes = std::max(*peakKilobytes, PeakKilobytesIn(proc + "/status"));
        }
        usleep(2000);
    }
    return status;
}

// How a headless run of a program goes: `frames` frames on the virtual clock (or the real one),
// with `arguments` and further environment variables; with `followMemory` also its peak
// resident memory (the polling costs a little time). `prepare` may add to the data folder first.
struct RunOptions {
    int frames = 1;
    bool followMemory = false;
    std::function<void(const fs::path&)> prepare;
    const char* program = ORBISCA_PROGRAM;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
    bool virtualClock = true;
    std::string errorsFile;  // where the error output goes, when given
};

// Runs the program as `options` say; a run that fails ends the benchmark.
RunFigures RunProgram(const RunOptions& options) {
    const fs::path folder = fs::temp_directory_path() / ("orbisca-run-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    if (!fs::exists(folder / "systemData")) fs::create_directory_symlink(SHIPPED_SYSTEM_DATA, folder / "systemData");
    std::ofstream(folder / "settings.ini", std::ios::binary) << "bShowAtStartup=0\r\ndevMode=2\r\n";
    if (options.prepare) options.prepare(folder);
    if (!fs::exists(folder / "data")) fs::create_directory_symlink(SHIPPED_DATA, folder / "data");
    std::vector<std::string> arguments{options.program};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::pair<std::string, std::string>> environment{{"SDL_VIDEODRIVER", "offscreen"},
                                                                 {"KEZ_FRAMES", std::to_string(options.frames)}};
    if (options.virtualClock) environment.emplace_back("KEZ_CLOCK", "virtual");
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = Spawn(arguments, folder, environment, options.errorsFile, false);
    if (child < 0) {
        std::printf("%s could not be started\n", options.program);
        std::exit(1);
    }
    RunFigures figures;
    rusage usage{};
    const int status = WaitFor(child, options.followMemory ? &figures.peakKilobytes : nullptr, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%s failed in a headless run of %d frames (wait status %d)\n", options.program, options.frames, status);
        std::exit(1);
    }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    figures.processSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    fs::remove_all(folder);
    return figures;
}

RunFigures RunProgram(int frames, bool followMemory = false,
                      const std::function<void(const fs::path&)>& prepare = nullptr) {
    RunOptions options;
    options.frames = frames;
    options.followMemory = followMemory;
    options.prepare = prepare;
    return RunProgram(options);
}

// A deep view given on the command line, for the field dumps, in the parameter plane of z^2 + c
// or in the plane `planeArguments` give (as a noted location carries them after HALF).
struct DeepLocation {
    std::string name;
    const char* re;
    const char* im;
    const char* half;
    int frames = 20;  // long enough for escapes to sample in both programs
    std::vector<std::string> planeArguments = {};
};

// Runs `program` at `location` for `frames` frames and checks its field dump against MPFR.
deep_zoom::DumpAgreement DumpOf(const char* program, bool batched, const DeepLocation& location, int frames) {
    const std::string dump = (fs::temp_directory_path() / ("orbisca-dump-" + std::to_string(::getpid()))).string();
    RunOptions options;
    options.frames = frames;
    options.program = program;
    options.arguments = {"--view", location.re, location.im, location.half};
    options.arguments.insert(options.arguments.end(), location.planeArguments.begin(), location.planeArguments.end());
    options.environment = {{"KEZ_DUMP", dump}};
    RunProgram(options);
    const deep_zoom::DumpAgreement agreement = deep_zoom::CheckDump(dump, batched, 2000, 200);
    fs::remove(dump);
    return agreement;
}

// Points whose orbits fall on repelling cycles: c = sqrt(w - 1) (w = exp(2 pi i / 3)) of the
// cubic set, and fixed points of the Julia sets of z^2 + i, of the Burning Ship at -0.5 - 0.3i
// and of z^3 + 0.4 + 0.1i.
constexpr const char* kCubicMisiurewicz[2] = {
    "0.340625019316606640194394244037830888977210102549125303119702632614517377348795234363098894929",
    "1.271229878418706239135612991021064976728414328226777678213679143693480791344744196914676716028"};
constexpr const char* kJuliaOfIFixedPoint[2] = {
    "1.300242590220120419158909820749521388548532819183947610104836140752812803499136381508910283413",
    "-0.62481053384382658687960444744285144400523445641900232747015431465317105543949640705245289128"};
constexpr const char* kShipJuliaFixedPoint[2] = {
    "1.382545953780927943779237313827587786764501795252283368585571705551783541452801485621390574610",
    "0.169962821037684010147087409912897744408572244484969427769313546849948985630196168565691111797"};
constexpr const char* kCubicJuliaFixedPoint[2] = {
    "-1.160943060447685326867571527458964362814301529424952153960801257472393906214884830116675202754",
    "-0.03287002020255231230534163063030959656524928887331573599568550284325884497529404328118619458"};

Plane JuliaOf(const char* re, const char* im) {
    Plane plane;
    std::string error;
    Plane::JuliaOf(Formula::kMandelbrot, re, im, plane, error);
    return plane;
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

std::string Verdict(bool passed) { return passed ? "pass" : "miss"; }

// Runs `run` while one CPU-bound process per core competes for the cores.
template <class Run>
auto WithBusyCores(int cores, Run run) {
    std::vector<pid_t> busy;
    for (int core = 0; core < cores; ++core) {
        const pid_t child = fork();
        if (child == 0) {
            for (volatile unsigned long spin = 0;; spin = spin + 1) {
            }
        }
        busy.push_back(child);
    }
    auto result = run();
    for (const pid_t child : busy) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return result;
}

// The process time (user and system, start-up included) of XaoS rendering the home view at
// 512 x 512 with 100,000 iterations, in seconds; negative when xaos is not installed.
double XaosRenderSeconds() {
    if (std::system("command -v xaos > /dev/null 2>&1") != 0) return -1;
    const fs::path folder = fs::temp_directory_path() / ("orbisca-xaos-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "view.xaf") << "(initstate) (formula 'mandel) (view -0.75 0 2.6 2.6) (maxiter 100000)\n";
    const pid_t child = Spawn({"xaos", "-render", "view.xaf", "-size", "512x512", "-alwaysrecalc"}, folder,
                              {{"QT_QPA_PLATFORM", "offscreen"}}, "", true);
    if (child < 0) return -1;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    fs::remove_all(folder);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The export's figures: its throughput on the home view at 4096 x 4096 until settled against the
// explorer's passes over the same points (64 frames' worth a tile), the process time of a
// 512 x 512 export with every point at 100,000 steps, and the peak memory at 16384 x 16384.
struct ExportFigures {
    double exportRate = 0, exportPassRate = 0, interactiveRate = 0;  // point-steps a second
    double exportSeconds = 0;
    double process512Seconds = 0;
    double peak16384Mb = 0;
};

// Deep exports of 512 x 512 (CPU time of the whole process): this program's, and where
// ORBISCA_COMPARE_PROGRAM names another build of it (an earlier commit's), that one's too.
struct DeepRender {
    const char* name;
    std::vector<std::string> view;
    const char* iterations;
    double fewerTimes;  // the target: this many times less CPU time than the program compared
};
const std::string kSeahorse[] = {"-0.743643887037158704752191506114774", "0.131825904205311970493132056385139"};
const char* const kPeriod658Minibrot =
    "-1.99990000551387639619627208132738256233952911316033567352447580478251302015481133340274068575494824156314987"
    "22078640376205490983576610714593988327913839900770197";
const DeepRender kDeepRenders[] = {
    {"seahorse valley at 1e-30, 10,000 iterations", {kSeahorse[0], kSeahorse[1], "1e-30"}, "10000", 50},
    {"the same, 100,000 iterations", {kSeahorse[0], kSeahorse[1], "1e-30"}, "100000", 3},
    {"period-658 minibrot at 1e-100, 100,000 iterations", {kPeriod658Minibrot, "0", "1e-100"}, "100000", 6},
    {"the same, 1,000,000 iterations", {kPeriod658Minibrot, "0", "1e-100"}, "1000000", 6},
    {"c = i at 1e-500, 10,000 iterations", {"3e-501", "1", "1e-500"}, "10000", 11},
};

// Each deep render's runs (a median is reported): a single run's process time moves by a fifth and
// more with the machine; the system time alone, most of it the kernel clearing fresh memory,
// ranged from 0.01 to 0.10 s between runs of the period-658 export.
constexpr int kDeepRenderRuns = 3;

double DeepRenderSeconds(const char* program, const DeepRender& render) {
    const fs::path folder = fs::temp_directory_path() / ("orbisca-deep-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    RunOptions run;
    run.program = program;
    run.arguments = {"--render", "512", "512", (folder / "deep.png").string(), "--view"};
    run.arguments.insert(run.arguments.end(), render.view.begin(), render.view.end());
    run.arguments.insert(run.arguments.end(), {"--iterations", render.iterations});
    const double seconds = RunProgram(run).processSeconds;
    fs::remove_all(folder);
    return seconds;
}

// Inside a minibrot seen whole, left for 600 frames' passes: the share of its inside points that
// settled by then, and the passes that took. The points inside are those not escaped after
// `escapedBy` steps, past the view's last escape (after 600 frames some points outside are still
// on their way out).
struct SettlingFigure {
    double settledShare;
    std::int64_t passes;
};
SettlingFigure DeepSettling(const char* re, const char* half, std::int64_t escapedBy) {
    ExactView view;
    std::string error;
    ExactView::FromText(re, "0", half, view, error);
    PointField field;
    std::shared_ptr<ReferenceOrbit> reference;
    SetupDeepFieldOver(field, view, reference);
    auto runTo = [&field](std::int64_t passes) {
        while (field.iterationCount / PointStorage::kStepsPerPass < passes && field.activeCount > 0) {
            const std::int64_t ran = field.iterationCount / PointStorage::kStepsPerPass;
            const auto batch = static_cast<std::uint32_t>(std::min(passes - ran, std::max<std::int64_t>(ran, 1)));
            if (const std::size_t needed = field.DeepReferenceNeeded(batch)) {
                field.DeepReference()->Extend(needed);
            } else {
                field.IterateDeepPasses(batch);
            }
        }
    };
    runTo(600 * OrbiscaApp::kMaxPassesPerFrame);
    const std::int64_t passes = field.iterationCount / PointStorage::kStepsPerPass;
    std::vector<bool> settledBy600Frames(PointField::kPoints);
    for (int i = 0; i < PointField::kPoints; ++i) settledBy600Frames[static_cast<std::size_t>(i)] = field.IsSettled(i);
    runTo(escapedBy / PointStorage::kStepsPerPass + 1);
    int inside = 0, settled = 0;
    for (int i = 0; i < PointField::kPoints; ++i) {
        if (field.Points().Count(i) & PointField::kEscaped) continue;
        inside += 1;
        settled += settledBy600Frames[static_cast<std::size_t>(i)] ? 1 : 0;
    }
    return {inside > 0 ? static_cast<double>(settled) / inside : 0.0, passes};
}

ExportFigures ExportRuns() {
    ExportFigures figures;
    const fs::path folder = fs::temp_directory_path() / ("orbisca-export-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    RunOptions run;
    run.errorsFile = (folder / "errors.txt").string();
    run.arguments = {"--render", "4096", "4096", (folder / "home.png").string(), "--until-settled"};
    RunProgram(run);
    std::ifstream errors(run.errorsFile);
    for (std::string line; std::getline(errors, line);) {
        double steps = 0, seconds = 0, passSeconds = 0;
        const std::size_t at = line.find("4096 x 4096, ");
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "4096 x 4096, %lf point-steps in %lf s, %lf s", &steps, &seconds, &passSeconds) == 3) {
            figures.exportRate = steps / seconds;
            figures.exportPassRate = steps / passSeconds;
            figures.exportSeconds = seconds;
        }
    }
    // The explorer's own passes over the same 64 tiles of points.
    PointField field;
    double steps = 0, seconds = 0;
    for (int tile = 0; tile < 64; ++tile) {
        field.SetupGrid(FieldGrid(-2.05, -1.3, 0.55, 1.3, 4096, 4096, tile % 8 * 512, tile / 8 * 512));
        for (int pass = 0; pass < 6400 && field.activeCount > 0; ++pass) {
            steps += static_cast<double>(field.activeCount) * PointStorage::kStepsPerPass;
            const auto start = std::chrono::steady_clock::now();
            field.IterateOrbisca();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    figures.interactiveRate = steps / seconds;
    run.arguments = {"--render", "512", "512", (folder / "steps.png").string(), "--passes", "16667"};
    figures.process512Seconds = RunProgram(run).processSeconds;
    run.arguments = {"--render", "16384", "16384", (folder / "large.png").string(), "--passes", "1"};
    run.followMemory = true;
    figures.peak16384Mb = static_cast<double>(RunProgram(run).peakKilobytes) / 1024.0;
    fs::remove_all(folder);
    return figures;
}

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
    const int livePasses = static_cast<int>(settling::kCheckInterval) - 1;
    bench::Configure(benchmark::RegisterBenchmark("pass_200_threads", PassAfterWarmUp)->Arg(processors)->Iterations(livePasses));
    bench::Configure(benchmark::RegisterBenchmark("pass_200_one_thread", PassAfterWarmUp)->Arg(1)->Iterations(livePasses));
    bench::Configure(benchmark::RegisterBenchmark("pass_16_checking", CheckingPass)->Arg(15)->Iterations(10));
    bench::Configure(benchmark::RegisterBenchmark("pass_15_plain", CheckingPass)->Arg(14)->Iterations(10));
    bench::Configure(benchmark::RegisterBenchmark("settled_pass_200", SettledPassAfterWarmUp)->Iterations(50));
    bench::Configure(benchmark::RegisterBenchmark("reference_pass_200", ReferencePassAfterWarmUp)->Iterations(50));
    bench::Configure(benchmark::RegisterBenchmark("roofline_200", Roofline)->Arg(0)->Iterations(50));
    bench::Configure(benchmark::RegisterBenchmark("roofline_first", Roofline)->Arg(PointField::kPoints)->Iterations(10));
    bench::Configure(benchmark::RegisterBenchmark("first_pass", FirstPass)->Iterations(10));
    bench::Configure(benchmark::RegisterBenchmark("reference_first_pass", ReferenceFirstPass)->Iterations(10));
    bench::Configure(benchmark::RegisterBenchmark("draw_picture", DrawPicture)->Iterations(50));
    bench::Configure(benchmark::RegisterBenchmark("draw_picture_preview", DrawPicturePreview)->Iterations(50));
    const std::vector<FormulaPlane> formulaPlanes = FormulaPlanes();
    for (std::size_t k = 0; k < formulaPlanes.size(); ++k) {
        bench::Configure(benchmark::RegisterBenchmark(("formula_pass_" + std::to_string(k)).c_str(), FormulaPass)
                             ->Arg(static_cast<std::int64_t>(k))
                             ->Iterations(livePasses));
        PointField field;
        FormulaHome(field, formulaPlanes[k].plane);
        formulaActive.push_back(field.activeCount + field.settledCount);
    }
    bench::Configure(benchmark::RegisterBenchmark("finished_frame", FinishedFrame)->Iterations(50));

    {
        // Known before the benchmarks run, since their repetitions are interleaved.
        PointField field;
        Home(field, kWarmPasses);
        settledAfterWarmUp = field.settledCount;
        activeAfterWarmUp = field.activeCount + field.settledCount;
    }
    explorer = new Explorer();
    bench::MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("Running the settled-view, fast-mode and busy-machine figures...\n");
    const FinishedFrames finished = FinishedFrameCpu();
    const double idleShare = IdleCoreShare(30.0);
    const SettledFigures home = SettledView({"the home view", -0.75, 0.0, 1.3}, 200000);
    const NamedView otherViews[] = {
        {"the period-2 bulb", -1.0, 0.0, 0.3},
        {"the minibrot at -1.7549", -1.7548776662466927, 0.0, 0.01},
        {"the seahorse valley", -0.7453, 0.1127, 0.005},
    };
    std::vector<SettledFigures> others;
    for (const NamedView& view : otherViews) others.push_back(SettledView(view, 60000));
    const double fastModeS = FastModeSecondsTo(100000);

    std::printf("Running the deep-zoom figures...\n");
    OrbiscaApp& app = *explorer->app;
    const double deepPass = deep_zoom::DeepPassNanosecondsPerPoint(app, processors, false);
    const double deepOnePass = deep_zoom::DeepPassNanosecondsPerPoint(app, 1, false);
    const double extendedPass = deep_zoom::DeepPassNanosecondsPerPoint(app, processors, true);
    constexpr std::uint32_t kSinglePassesACall = 16;
    const double deepPassInCalls = deep_zoom::DeepPassNanosecondsPerPoint(app, processors, false, kSinglePassesACall);
    // The deep pass of each formula beside a point whose orbit falls on a repelling cycle (those
    // of the formula tests), against z^2 + c's beside c = i.
    struct DeepFormulaPlace {
        const char* name;
        Plane plane;
        const char* re;
        const char* im;
    };
    std::vector<DeepFormulaPlace> deepFormulaPlaces = {
        {"mandelbrot (beside c = i)", Plane{}, "0", "1"},
        {"burning-ship (beside the tip -2)", formulaPlanes[1].plane, "-2", "0"},
        {"multibrot3 (beside sqrt(w - 1))", formulaPlanes[2].plane, kCubicMisiurewicz[0], kCubicMisiurewicz[1]},
        {"the Julia set of i (beside its fixed point)", JuliaOf("0", "1"), kJuliaOfIFixedPoint[0], kJuliaOfIFixedPoint[1]},
    };
    std::vector<double> deepFormulaPasses;
    for (const DeepFormulaPlace& place : deepFormulaPlaces) {
        deepFormulaPasses.push_back(deep_zoom::DeepFormulaPassNanosecondsPerPoint(app, processors, place.plane, place.re, place.im));
    }
    // A deep view at a nucleus left for 600 frames: what a frame then costs.
    struct NucleusView {
        const char* name;
        const char* re;
        const char* half;
    };
    const NucleusView nucleusViews[] = {
        {"period-20 minibrot at 1e-30", deep_zoom::kPeriod20Nucleus, "1e-30"},
        {"period-658 minibrot at 1e-100", kPeriod658Minibrot, "1e-100"},
    };
    std::vector<double> nucleusFrameSeconds;
    for (const NucleusView& view : nucleusViews) {
        deep_zoom::LeaveAtANucleus(app, view.re, view.half, 600);
        nucleusFrameSeconds.push_back(MedianFrameCpuSeconds(100));
    }
    const deep_zoom::HeldKeyFigures throughDeep = deep_zoom::ZoomInThroughTheDeepViews(app);
    const deep_zoom::HeldKeyFigures inAndOut = deep_zoom::ZoomInThenOut(app, 1500);
    delete explorer;
    // The same keys in the real program, on the real clock: it must end normally.
    RunOptions heldKeys;
    heldKeys.frames = 3004;
    heldKeys.virtualClock = false;
    heldKeys.prepare = [](const fs::path& folder) {
        std::ofstream(folder / "keys.txt") << "2 key down 0x10\n1502 key up 0x10\n1503 key down 0x1E\n3003 key up 0x1E\n";
    };
    heldKeys.environment = {{"KEZ_INPUT", "keys.txt"}};
    const double heldKeysS = RunProgram(heldKeys).seconds;
    const DeepLocation deepLocations[] = {
        {"1e-20", "5e-21", "1.000000000000000000002", "1e-20"},
        {"1e-60", "3e-61", "1", "1e-60"},
        {"1e-280", "-4e-280", "1", "1e-280"},
        {"1e-600 (extended exponent)", "2e-600", "1", "1e-600"},
        {"the tip -2, 1e-11", "-2", "0", "1e-11"},
        {"the tip -2, 1e-20", "-2", "0", "1e-20"},
        {"the tip -2, 1e-200", "-2", "0", "1e-200"},
        {"a seahorse-valley boundary point, 1e-30", "-0.743643887037158704752191506114774",
         "0.131825904205311970493132056385139", "1e-30", 120},
        {"the period-658 nucleus, 1e-100",
         "-1.999900005513876396196272081327382562339529113160335673524475804782513020154811333402740685754948241563149"
         "8722078640376205490983576610714593988327913839900770197",
         "0", "1e-100", 60},
        {"0.2501 (the reference escapes after ~300 steps), 1e-20", "0.2501", "0", "1e-20"},
    };
    std::vector<DeepLocation> locations(std::begin(deepLocations), std::end(deepLocations));
    // Each formula and Julia set at a point whose orbit falls on a repelling cycle (the places of
    // the formula tests), shallow and deep.
    struct FormulaPlace {
        const char* name;
        const char* re;
        const char* im;
        std::vector<std::string> planeArguments;
    };
    const FormulaPlace formulaPlaces[] = {
        {"burning-ship at the tip -2", "-2", "0", {"--formula", "burning-ship"}},
        {"multibrot3 at sqrt(w - 1)", kCubicMisiurewicz[0], kCubicMisiurewicz[1], {"--formula", "multibrot3"}},
        {"the Julia set of i at its fixed point", kJuliaOfIFixedPoint[0], kJuliaOfIFixedPoint[1], {"--julia", "0", "1"}},
        {"the Burning Ship's Julia set of -0.5 - 0.3i at its fixed point", kShipJuliaFixedPoint[0], kShipJuliaFixedPoint[1],
         {"--formula", "burning-ship", "--julia", "-0.5", "-0.3"}},
        {"the cubic Julia set of 0.4 + 0.1i at a fixed point", kCubicJuliaFixedPoint[0], kCubicJuliaFixedPoint[1],
         {"--formula", "multibrot3", "--julia", "0.4", "0.1"}},
    };
    for (const FormulaPlace& place : formulaPlaces) {
        for (const char* half : {"0.01", "1e-20", "1e-100"}) {
            locations.push_back({std::string(place.name) + ", " + half, place.re, place.im, half, 20, place.planeArguments});
        }
    }
    struct DumpRow {
        std::string name;
        deep_zoom::DumpAgreement agreement;
    };
    std::vector<DumpRow> dumps;
    for (const DeepLocation& location : locations) {
        dumps.push_back({std::string("Orbisca at ") + location.name, DumpOf(ORBISCA_PROGRAM, true, location, location.frames)});
        dumps.push_back({std::string("OrbiscaSerial at ") + location.name,
                         DumpOf(ORBISCA_SERIAL_PROGRAM, false, location, location.frames)});
    }
    const double xaosS = XaosRenderSeconds();
    std::printf("Running the export figures...\n");
    const ExportFigures exportFigures = ExportRuns();
    const char* compared = std::getenv("ORBISCA_COMPARE_PROGRAM");
    // This program's and the compared one's, each the median of runs taken by turns.
    std::vector<std::pair<double, double>> deepRenderSeconds;
    for (const DeepRender& render : kDeepRenders) {
        std::vector<double> after, before;
        for (int run = 0; run < kDeepRenderRuns; ++run) {
            after.push_back(DeepRenderSeconds(ORBISCA_PROGRAM, render));
            if (compared != nullptr) before.push_back(DeepRenderSeconds(compared, render));
        }
        deepRenderSeconds.emplace_back(MedianOf(after), compared != nullptr ? MedianOf(before) : -1.0);
    }
    // Past each view's last escape: 600,000 steps; the period-658 view's last is at 492,963.
    const SettlingFigure settling20 = DeepSettling("-1.99990000551853827867722495218047294", "3e-16", 600000);
    const SettlingFigure settling658 = DeepSettling(kPeriod658Minibrot, "1e-100", 600000);
    std::vector<double> aloneSeconds, busySeconds;
    for (int run = 0; run < 3; ++run) {
        aloneSeconds.push_back(RunProgram(600).seconds);
        busySeconds.push_back(WithBusyCores(processors, [] { return RunProgram(600).seconds; }));
    }
    const double aloneS = MedianOf(aloneSeconds), busyS = MedianOf(busySeconds);

    std::vector<double> runSeconds, startSeconds;
    for (int run = 0; run < 3; ++run) runSeconds.push_back(RunProgram(200).seconds);
    for (int run = 0; run < 5; ++run) startSeconds.push_back(RunProgram(1).seconds);
    const RunFigures long600 = RunProgram(600, true);
    const double largeIndexS = RunProgram(1, false, [](const fs::path& folder) { WriteLargeIndex(folder, 160000); }).seconds;
    const double unknownKeysS =
        RunProgram(1, false, [](const fs::path& folder) { WriteManyUnknownKeys(folder, 2000000); }).seconds;

    const double pass = collector.Median("pass_200_threads"), onePass = collector.Median("pass_200_one_thread");
    const double settledPass = collector.Median("settled_pass_200");
    const double checkingPass = collector.Median("pass_16_checking"), plainPass = collector.Median("pass_15_plain");
    const double reference200 = collector.Median("reference_pass_200"), roofline = collector.Median("roofline_200");
    const double first = collector.Median("first_pass"), referenceFirst = collector.Median("reference_first_pass");
    const double rooflineFirst = collector.Median("roofline_first");
    const double draw = collector.Median("draw_picture"), frame = collector.Median("finished_frame");
    const double drawPreview = collector.Median("draw_picture_preview");
    // The direct pass per live point of each plane, and against z^2 + c's.
    std::vector<double> formulaPerPoint;
    for (std::size_t k = 0; k < formulaPlanes.size(); ++k) {
        formulaPerPoint.push_back(collector.Median("formula_pass_" + std::to_string(k)) / formulaActive[k]);
    }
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
        {"  the same pass as the explorer runs it (" + std::to_string(settledAfterWarmUp) + " of them settled)",
         "reported", bench::Format(pass / settledPass, 2, "x faster (") + bench::Format(settledPass / 1000, 1, "us)"),
         "reported"},
        {"  a pass that checks for cycles (1 in " + std::to_string(settling::kCheckInterval) +
             ") vs the pass before it, home view pass 16 vs 15",
         "reported",
         bench::Format(checkingPass / plainPass, 2, "x (") + bench::Format(checkingPass / 1000, 1, " vs ") +
             bench::Format(plainPass / 1000, 1, "us), +") +
             bench::Format(100 * (checkingPass / plainPass - 1) / settling::kCheckInterval, 1, " % a pass on average"),
         "reported"},
        {"Orbisca first pass (262144 active) vs first design", ">= 2x",
         bench::Format(referenceFirst / first, 2, "x (") + bench::Format(first / 1000, 0, "us)"),
         Verdict(referenceFirst / first >= 2)},
        {"  of which the step formula at the roofline (the rest is memory)", "reported",
         bench::Format(100 * rooflineFirst / first, 0, " %"), "reported"},
        {"Orbisca pass, " + std::to_string(processors) + " threads vs 1 thread", ">= 1.7x",
         bench::Format(onePass / pass, 2, "x"), Verdict(onePass / pass >= 1.7)},
        {"Orbisca pass vs roofline (" + std::to_string(reference::RooflineLanes()) + " lanes, same points)", ">= 60 %",
         bench::Format(100 * roofline / pass, 0, " %"), Verdict(roofline / pass >= 0.6)},
        {"direct pass per step, " + std::to_string(processors) + " threads: " + formulaPlanes[3].name +
             " vs z^2 + c (home views)",
         ">= 0.95x", bench::Format(formulaPerPoint[0] / formulaPerPoint[3], 2, "x"),
         Verdict(formulaPerPoint[0] / formulaPerPoint[3] >= 0.95)},
        {"  burning-ship vs z^2 + c", ">= 0.8x", bench::Format(formulaPerPoint[0] / formulaPerPoint[1], 2, "x"),
         Verdict(formulaPerPoint[0] / formulaPerPoint[1] >= 0.8)},
        {"  multibrot3 vs z^2 + c", ">= 0.6x", bench::Format(formulaPerPoint[0] / formulaPerPoint[2], 2, "x"),
         Verdict(formulaPerPoint[0] / formulaPerPoint[2] >= 0.6)},
        {"OrbiscaSerial pass after 200 passes vs scalar pass", "reported",
         bench::Format(scalarPass / serialPass, 2, "x (") + bench::Format(serialPass / 1000, 0, "us)"), "reported"},
        {"DrawOrbisca on a full field", "<= 1.0 ms", bench::Format(draw / 1e6, 3, " ms"), Verdict(draw / 1e6 <= 1.0)},
        {"  the same just after a zoom with the zoom preview on (every point borrowed)", "reported",
         bench::Format(drawPreview / 1e6, 3, " ms (a full field without it: ") + bench::Format(draw / 1e6, 3, " ms)"),
         "reported"},
        {"whole frame, finished field, 800x600, software device", "<= 3 ms", bench::Format(frame / 1e6, 3, " ms"),
         Verdict(frame / 1e6 <= 3.0)},
        {"frame CPU, nothing changed (picture left alone) vs recoloured", "<= 0.35x",
         bench::Format(finished.idleSeconds / finished.recolouredSeconds, 2, "x (") +
             bench::Format(finished.idleSeconds * 1e3, 3, " vs ") + bench::Format(finished.recolouredSeconds * 1e3, 3, " ms)"),
         Verdict(finished.idleSeconds <= 0.35 * finished.recolouredSeconds)},
        {"finished home view, real clock, 30 s, frames drawn only on a change: share of a core", "<= 2 %",
         bench::Format(100 * idleShare, 2, " %"), Verdict(idleShare <= 0.02)},
        {"frame CPU, home view after 2,000 frames (settled) vs finished field", "<= 1.2x",
         bench::Format(home.frameSeconds / finished.idleSeconds, 2, "x (") + bench::Format(home.frameSeconds * 1e3, 3, " ms, ") +
             bench::Format(100 * home.settledShare, 1, " % settled)"),
         Verdict(home.frameSeconds <= 1.2 * finished.idleSeconds)},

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
    for (std::size_t v = 0; v < others.size(); ++v) {
        rows.push_back({std::string("frame CPU, ") + otherViews[v].name + " after 10 s (600 frames) vs finished field",
                        "reported",
                        bench::Format(others[v].frameSeconds / finished.idleSeconds, 2, "x (") +
                            bench::Format(100 * others[v].settledShare, 1, " % of the inside settled)"),
                        "reported"});
    }
    const double directPerPoint = pass / activeAfterWarmUp, directOnePerPoint = onePass / activeAfterWarmUp;
    rows.push_back({"deep-mode pass, " + std::to_string(processors) + " threads, per active point, vs the direct pass",
                    ">= 0.5x",
                    bench::Format(directPerPoint / deepPass, 2, "x (") + bench::Format(deepPass, 2, " vs ") +
                        bench::Format(directPerPoint, 2, " ns a point)"),
                    Verdict(directPerPoint / deepPass >= 0.5)});
    rows.push_back({"  the same with 1 thread", "reported",
                    bench::Format(directOnePerPoint / deepOnePass, 2, "x (") + bench::Format(deepOnePass, 2, " vs ") +
                        bench::Format(directOnePerPoint, 2, " ns a point)"),
                    "reported"});
    rows.push_back({"  the same, " + std::to_string(kSinglePassesACall) + " single passes a call (as the pacing runs them)",
                    "reported",
                    bench::Format(directPerPoint / deepPassInCalls, 2, "x (") + bench::Format(deepPassInCalls, 2, " ns a point)"),
                    "reported"});
    rows.push_back({"the extended-exponent pass (half-extent 1e-320), " + std::to_string(processors) +
                        " threads, per active point, vs the deep-mode pass",
                    ">= 0.5x",
                    bench::Format(deepPass / extendedPass, 2, "x (") + bench::Format(extendedPass, 2, " vs ") +
                        bench::Format(deepPass, 2, " ns a point; ") + bench::Format(directPerPoint / extendedPass, 3, "x the direct pass)"),
                    Verdict(deepPass / extendedPass >= 0.5)});
    for (std::size_t k = 1; k < deepFormulaPlaces.size(); ++k) {
        rows.push_back({std::string("deep pass per step at 1e-30, ") + deepFormulaPlaces[k].name + " vs " +
                            deepFormulaPlaces[0].name,
                        "reported",
                        bench::Format(deepFormulaPasses[0] / deepFormulaPasses[k], 2, "x (") +
                            bench::Format(deepFormulaPasses[k], 2, " vs ") +
                            bench::Format(deepFormulaPasses[0], 2, " ns a point)"),
                        "reported"});
    }
    rows.push_back({"frames while Q is held from 1e-10 down to 1e-1000 (real clock)", "<= 50 ms",
                    bench::Format(throughDeep.longestMs, 1, " ms longest, ") +
                        bench::Format(throughDeep.medianMs, 1, " ms median (") + std::to_string(throughDeep.frames) +
                        " frames)" + (throughDeep.statusFinite ? "" : ", NON-FINITE STATUS"),
                    Verdict(throughDeep.longestMs <= 50 && throughDeep.statusFinite)});
    rows.push_back({"Q held for 1,500 frames from the home view, then A for 1,500", "finite, exit 0",
                    std::string(inAndOut.statusFinite ? "status finite" : "NON-FINITE STATUS") + ", longest frame " +
                        bench::Format(inAndOut.longestMs, 1, " ms; the program: exit 0 in ") +
                        bench::Format(heldKeysS, 1, " s"),
                    Verdict(inAndOut.statusFinite)});
    for (const DumpRow& dump : dumps) {
        const deep_zoom::DumpAgreement& a = dump.agreement;
        const bool passed = a.readable && a.escapedAgreeing * 1000 >= a.escapedSampled * 999 && a.liveEscapingDirectly == 0;
        rows.push_back({"escape counts vs MPFR, " + dump.name, ">= 99.9 %, none black",
                        !a.readable ? std::string("no dump")
                                    : std::to_string(a.escapedAgreeing) + "/" + std::to_string(a.escapedSampled) +
                                          " agree, " + std::to_string(a.liveEscapingDirectly) + "/" +
                                          std::to_string(a.liveSampled) + " live escape directly",
                        Verdict(passed)});
    }
    rows.push_back({"600 frames at the home view, one busy process per core, vs alone", "<= 2.5x",
                    bench::Format(busyS / aloneS, 2, "x (") + bench::Format(busyS, 2, " s vs ") + bench::Format(aloneS, 2, " s)"),
                    Verdict(busyS <= 2.5 * aloneS)});
    rows.push_back({"fast mode, real clock: start to 100,000 steps for every point of the home view", "<= 0.5 s",
                    bench::Format(startMs / 1e3 + fastModeS, 2, " s (") + bench::Format(startMs, 0, " ms start-up + ") +
                        bench::Format(fastModeS * 1e3, 0, " ms of frames)"),
                    Verdict(startMs / 1e3 + fastModeS <= 0.5)});
    rows.push_back({"  xaos 4.2 rendering the same (process time, start-up included)", "reported",
                    xaosS < 0 ? std::string("xaos not installed") : bench::Format(xaosS, 2, " s"), "reported"});
    rows.push_back({"export --render 4096 4096 of the home view until settled: its passes vs the explorer's", ">= 0.9x",
                    bench::Format(exportFigures.exportPassRate / exportFigures.interactiveRate, 2, "x (") +
                        bench::Format(exportFigures.exportPassRate / 1e9, 2, " vs ") +
                        bench::Format(exportFigures.interactiveRate / 1e9, 2, " G point-steps/s)"),
                    Verdict(exportFigures.exportPassRate >= 0.9 * exportFigures.interactiveRate)});
    rows.push_back({"  the whole export (set-up, counts file, colouring, PNG) vs the explorer's passes", "reported",
                    bench::Format(exportFigures.exportRate / exportFigures.interactiveRate, 2, "x (") +
                        bench::Format(exportFigures.exportRate / 1e9, 2, " G point-steps/s, ") +
                        bench::Format(exportFigures.exportSeconds, 1, " s)"),
                    "reported"});
    rows.push_back({"export --render 512 512, every point at 100,000 steps (process time)", "< xaos",
                    bench::Format(exportFigures.process512Seconds, 2, " s vs xaos ") +
                        (xaosS < 0 ? std::string("not installed") : bench::Format(xaosS, 2, " s")),
                    xaosS < 0 ? std::string("reported") : Verdict(exportFigures.process512Seconds < xaosS)});
    rows.push_back({"peak resident memory of --render 16384 16384", "<= 1 GB",
                    bench::Format(exportFigures.peak16384Mb, 0, " MB"), Verdict(exportFigures.peak16384Mb <= 1024)});
    for (std::size_t k = 0; k < deepRenderSeconds.size(); ++k) {
        const auto [after, before] = deepRenderSeconds[k];
        const DeepRender& render = kDeepRenders[k];
        rows.push_back({"deep --render 512 512 (process time, median of " + std::to_string(kDeepRenderRuns) + "), " +
                            render.name,
                        ">= " + bench::Format(render.fewerTimes, 0, "x less"),
                        bench::Format(after, 2, " s") +
                            (before < 0 ? std::string(" (set ORBISCA_COMPARE_PROGRAM to compare)")
                                        : " vs " + bench::Format(before, 2, " s: ") + bench::Format(before / after, 1, "x less")),
                        before < 0 ? std::string("reported") : Verdict(before / after >= render.fewerTimes)});
    }
    rows.push_back({"deep view at a nucleus, 600 frames' passes: period-20 minibrot at 3e-16, inside points settled",
                    ">= 99 %", bench::Format(100 * settling20.settledShare, 1, " %"),
                    Verdict(settling20.settledShare >= 0.99)});
    rows.push_back({"  the same, period-658 minibrot at 1e-100", ">= 99 %",
                    bench::Format(100 * settling658.settledShare, 1, " %"), Verdict(settling658.settledShare >= 0.99)});
    for (std::size_t v = 0; v < nucleusFrameSeconds.size(); ++v) {
        const double ratio = nucleusFrameSeconds[v] / finished.idleSeconds;
        rows.push_back({std::string("frame CPU, deep view at a nucleus after 600 frames vs finished field: ") +
                            nucleusViews[v].name,
                        "<= 1.5x",
                        bench::Format(ratio, 2, "x (") + bench::Format(1e3 * nucleusFrameSeconds[v], 3, " ms)"),
                        Verdict(ratio <= 1.5)});
    }
    bench::PrintTable(rows);
    return 0;
}
