// Console: line history, pending buffer, and the colour-code scan that drives the screen
// console's text attributes and strips the codes from the log file.
#include "diagnostics/Console.h"

#include "win32/win32.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>

using namespace win32;

namespace {

struct ConsoleState {
    std::string history[Console::HistorySize];
    std::string pending;
    std::size_t pendingStart = 0;  // the kept lines are pending[pendingStart..]
    std::uint64_t linesAdded = 0;
    HANDLE screen = nullptr;
    HANDLE logFile = nullptr;
};

// Built on first use, so lines reported during static initialisation (the clock's warnings)
// find the history and the pending buffer ready whatever the order of construction; never
// destroyed, so lines reported from other static objects' destructors still find them.
ConsoleState& State() {
    static ConsoleState& state = *new ConsoleState;
    return state;
}

// A run without outputs (both off in the settings) would otherwise keep every line it reports
// for as long as it runs: the pending buffer keeps only its newest lines up to this size.
constexpr std::size_t kPendingLimit = 1 << 20;

// Appends a line to the pending buffer, dropping its oldest whole lines beyond the limit. The
// dropped lines are only skipped at first and removed once they fill as much as the limit, so a
// run of many lines costs time in proportion to their length, not to the buffer's.
void AddPending(std::string& pending, std::size_t& start, const std::string& text) {
    pending += text;
    pending += "\r\n";
    if (pending.size() - start <= kPendingLimit) return;
    std::size_t lineEnd = pending.find("\r\n", pending.size() - kPendingLimit);
    start = lineEnd == std::string::npos ? pending.size() : lineEnd + 2;
    if (start >= kPendingLimit) {
        pending.erase(0, start);
        start = 0;
    }
}

constexpr WORD kGrey = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

WORD AttributeForCode(char code) {
    switch (code) {
        case '1': return FOREGROUND_INTENSITY | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
        case '2': return FOREGROUND_INTENSITY | FOREGROUND_RED | FOREGROUND_GREEN;
        case '3': return FOREGROUND_INTENSITY | FOREGROUND_RED;
        default: return kGrey;
    }
}

void WriteRun(HANDLE sink, const char* start, std::size_t length) {
    if (length == 0) return;
    DWORD written = 0;
    WriteFile(sink, start, static_cast<DWORD>(length), &written, nullptr);
}

// Writes `text` to one output: "$$" gives one "$", "$n" is a colour code (applied on the
// screen console, dropped in the log), a trailing lone "$" is written as it stands.
void WriteScanned(HANDLE sink, const std::string& text, bool applyColours) {
    if (applyColours) SetConsoleTextAttribute(sink, kGrey);
    const char* data = text.data();
    std::size_t pos = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (data[i] != '$') continue;
        if (data[i + 1] == '$') {
            WriteRun(sink, data + pos, i + 1 - pos);
        } else {
            WriteRun(sink, data + pos, i - pos);
            if (applyColours) SetConsoleTextAttribute(sink, AttributeForCode(data[i + 1]));
        }
        pos = i + 2;
        ++i;
    }
    WriteRun(sink, data + pos, text.size() - pos);
    WriteRun(sink, "\r\n", 2);
}

void WriteToSinks(const std::string& text) {
    ConsoleState& state = State();
    if (text.empty()) return;
    if (state.screen == nullptr && state.logFile == nullptr) {
        AddPending(state.pending, state.pendingStart, text);
        return;
    }
    if (state.screen != nullptr) WriteScanned(state.screen, text, true);
    if (state.logFile != nullptr) WriteScanned(state.logFile, text, false);
}

bool ValidHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// One conversion of a printf format, formatted on its own.
template <class Value>
void AppendConversion(std::string& line, const std::string& directive, Value value) {
    char buffer[Console::LineBufferSize];
    int length = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (length > 0) line.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

// printf formatting in which every "$" that a text argument (%s) brings is doubled: a file or
// resource name is printed as it is, never read as a colour code. The codes in the format
// itself keep their meaning.
std::string FormatLine(const char* format, va_list arguments) {
    std::string line;
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            const char* run = std::strchr(at, '%');
            if (run == nullptr) run = at + std::strlen(at);
            line.append(at, static_cast<std::size_t>(run - at));
            at = run - 1;
            continue;
        }
        const char* start = at++;
        while (*at != '\0' && std::strchr("-+ #0", *at)) ++at;
        while (std::isdigit(static_cast<unsigned char>(*at))) ++at;
        if (*at == '.') {
            ++at;
            while (std::isdigit(static_cast<unsigned char>(*at))) ++at;
        }
        int longs = 0;
        bool size = false;
        for (; *at == 'l' || *at == 'h' || *at == 'z'; ++at) {
            if (*at == 'l') ++longs;
            if (*at == 'z') size = true;
        }
        if (*at == '\0') break;
        const std::string directive(start, static_cast<std::size_t>(at - start + 1));
        switch (*at) {
            case '%': line += '%'; break;
            case 'd': case 'i':
                if (size) AppendConversion(line, directive, va_arg(arguments, std::ptrdiff_t));
                else if (longs >= 2) AppendConversion(line, directive, va_arg(arguments, long long));
                else if (longs == 1) AppendConversion(line, directive, va_arg(arguments, long));
                else AppendConversion(line, directive, va_arg(arguments, int));
                break;
            case 'u': case 'x': case 'X': case 'o':
                if (size) AppendConversion(line, directive, va_arg(arguments, std::size_t));
                else if (longs >= 2) AppendConversion(line, directive, va_arg(arguments, unsigned long long));
                else if (longs == 1) AppendConversion(line, directive, va_arg(arguments, unsigned long));
                else AppendConversion(line, directive, va_arg(arguments, unsigned int));
                break;
            case 'c': AppendConversion(line, directive, va_arg(arguments, int)); break;
            case 'f': case 'F': case 'g': case 'G': case 'e': case 'E':
                AppendConversion(line, directive, va_arg(arguments, double));
                break;
            case 'p': AppendConversion(line, directive, va_arg(arguments, void*)); break;
            case 's': {
                const std::size_t from = line.size();
                AppendConversion(line, directive, va_arg(arguments, const char*));
                for (std::size_t dollar = line.find('$', from); dollar != std::string::npos;
                     dollar = line.find('$', dollar + 2)) {
                    line.insert(dollar, 1, '$');
                }
                break;
            }
            default: line.append(directive); break;  // not a conversion this console knows: as written
        }
        if (line.size() >= Console::LineBufferSize) break;
    }
    return line;
}

}  // namespace

void Console::Print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string line = FormatLine(format, arguments);
    va_end(arguments);
    if (line.size() > LineBufferSize - 1) line.resize(LineBufferSize - 1);
    AddLine(line.c_str());
}

void Console::AddLine(const char* text) {
    ConsoleState& state = State();
    for (int k = HistorySize - 1; k >= 1; --k) state.history[k] = std::move(state.history[k - 1]);
    state.history[0] = text ? text : "";
    state.linesAdded += 1;
    WriteToSinks(state.history[0]);
}

std::uint64_t Console::LinesAdded() { return State().linesAdded; }

std::string Console::PlainText(const std::string& line) {
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '$' && i + 1 < line.size()) {
            if (line[i + 1] == '$') plain += '$';
            ++i;
            continue;
        }
        plain += line[i];
    }
    return plain;
}

std::string Console::GetLine(int index) {
    if (index < 0 || index >= HistorySize) return std::string();
    return State().history[index];
}

void Console::Init(int flags) {
    ConsoleState& state = State();
    if ((flags & ConsoleScreen) && state.screen == nullptr) {
        if (!AllocConsole()) {
            MessageBoxA(nullptr, "Application failed on AllocConsole()!", "Error!", MB_OK);
            throw std::runtime_error("AllocConsole() failed!");
        }
        HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
        if (ValidHandle(screen)) {
            state.screen = screen;
        } else {
            MessageBoxA(nullptr, "Opening the console failed! Application will continue without it.",
                        "Warning!", MB_OK);
        }
    }
    if ((flags & ConsoleFile) && state.logFile == nullptr) {
        HANDLE file = CreateFileA("system.log", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!ValidHandle(file)) {
            MessageBoxA(nullptr,
                        "Opening the file for logging failed! Application will continue without it.",
                        "Warning!", MB_OK);
        } else if (SetFilePointer(file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) {
            // Writing from the start would overwrite the log of earlier runs: go on without it.
            MessageBoxA(nullptr, "Seeking the file for logging failed!", "Warning!", MB_OK);
            CloseHandle(file);
        } else {
            state.logFile = file;
        }
    }
    // The pending lines go out once, as one block, and are then forgotten, so a later Init
    // does not write them a second time.
    std::string pending = state.pending.substr(state.pendingStart);
    state.pending.clear();
    state.pendingStart = 0;
    if (state.screen != nullptr || state.logFile != nullptr) {
        WriteToSinks(pending);
    } else {
        state.pending.swap(pending);
    }
    if (flags & ConsoleFile) AddLine("Console::Init> Opened console for File Output");
    if (flags & ConsoleScreen) AddLine("Console::Init> Opened console for Screen Output");
}

void Console::DeInit() {
    AddLine("Console::DeInit> Closing console");
    AddLine("---------------------------------------------");
    CloseOutputs();
}

void Console::CloseOutputs() {
    ConsoleState& state = State();
    if (state.screen != nullptr) {
        CloseHandle(state.screen);
        FreeConsole();
        state.screen = nullptr;
    }
    if (state.logFile != nullptr) {
        CloseHandle(state.logFile);
        state.logFile = nullptr;
    }
}
