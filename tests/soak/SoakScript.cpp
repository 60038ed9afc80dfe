// Writes a seeded random KEZ_INPUT script for a long run: pans, zooms, wheel turns, drag boxes,
// right clicks, F1, Alt+Enter, resizes, maximising, and focus loss and gain, one action after
// another until the last frame. Its frame numbers count the main loop's turns, of which an
// inactive program's sleeps are part. The same seed gives the same script on every machine
// (std::mt19937's output is fixed by the standard; no library distributions are used).
//   soak_script <seed> <frames>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// DirectInput key codes.
constexpr int kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD;
constexpr int kZoomIn = 0x10, kZoomOut = 0x1E;  // Q and A
constexpr int kF1 = 0x3B, kLeftAlt = 0x38, kReturn = 0x1C;

class Script {
public:
    Script(unsigned seed, long frames) : random(seed), lastFrame(frames) {}

    void Write() {
        long frame = 1 + Pick(0, 5);
        while (frame < lastFrame) frame = Action(frame) + Pick(0, 8);
    }

private:
    long Pick(long low, long high) { return low + static_cast<long>(random() % static_cast<unsigned long>(high - low + 1)); }

    // Writes a line when its frame is still part of the run.
    void Line(long frame, const std::string& event) {
        if (frame < lastFrame) std::printf("%ld %s\n", frame, event.c_str());
    }
    void Key(long frame, const char* direction, int code) {
        Line(frame, std::string("key ") + direction + " " + std::to_string(code));
    }
    void MouseTo(long frame) {
        // Mostly inside an 800 x 600 client area, sometimes outside it.
        Line(frame, "mouse move " + std::to_string(Pick(-60, 860)) + " " + std::to_string(Pick(-60, 660)));
    }

    // One action from `frame`; returns the frame after it.
    long Action(long frame) {
        switch (Pick(0, 9)) {
            case 0: {  // a pan, one or two arrows held together
                static const int arrows[] = {kUp, kDown, kLeft, kRight};
                const int first = arrows[Pick(0, 3)], second = arrows[Pick(0, 3)];
                const long until = frame + Pick(1, 30);
                Key(frame, "down", first);
                if (second != first) Key(frame, "down", second);
                Key(until, "up", first);
                if (second != first) Key(until, "up", second);
                return until + 1;
            }
            case 1: {  // a zoom with Q or A held
                const int key = Pick(0, 1) == 0 ? kZoomIn : kZoomOut;
                const long until = frame + Pick(1, 15);
                Key(frame, "down", key);
                Key(until, "up", key);
                return until + 1;
            }
            case 2:  // wheel notches
                Line(frame, "wheel " + std::to_string(Pick(-3, 3)));
                return frame + 1;
            case 3: {  // a drag box with the left button
                MouseTo(frame);
                Line(frame + 1, "mouse down 0");
                long at = frame + 2;
                for (long moves = Pick(1, 6); moves > 0; --moves) MouseTo(at++);
                Line(at, "mouse up 0");
                return at + 1;
            }
            case 4:  // a right click
                MouseTo(frame);
                Line(frame + 1, "mouse down 1");
                Line(frame + 1 + Pick(0, 3), "mouse up 1");
                return frame + 5;
            case 5:  // F1 steps the diagnostic display
                Key(frame, "down", kF1);
                Key(frame + 1, "up", kF1);
                return frame + 2;
            case 6: {  // Alt+Enter toggles fullscreen
                Key(frame, "down", kLeftAlt);
                Key(frame + 1, "down", kReturn);
                const long until = frame + 1 + Pick(1, 4);
                Key(until, "up", kReturn);
                Key(until + 1, "up", kLeftAlt);
                return until + 2;
            }
            case 7:  // a resize
                Line(frame, "window resize " + std::to_string(Pick(160, 1600)) + " " + std::to_string(Pick(120, 1200)));
                return frame + 1;
            case 8:  // the window maximised
                Line(frame, "window maximize");
                return frame + 1;
            default: {  // focus lost, then regained
                // An inactive program sleeps a tenth of a second a turn and counts no frames, so
                // focus is always regained within the script, and soon.
                const long until = frame + Pick(1, 8);
                if (until >= lastFrame) return frame + 1;
                Line(frame, "window deactivate");
                Line(until, "window activate");
                return until + 1;
            }
        }
    }

    std::mt19937 random;
    long lastFrame;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <seed> <frames>\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long seed = std::strtoul(argv[1], &end, 10);
    const long frames = std::strtol(argv[2], nullptr, 10);
    if (*end != '\0' || frames < 1) {
        std::fprintf(stderr, "%s: the seed must be a number and frames at least 1\n", argv[0]);
        return 2;
    }
    Script(static_cast<unsigned>(seed), frames).Write();
    return 0;
}
