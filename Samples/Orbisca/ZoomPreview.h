// The zoom preview (V, off by default): while the view changes, every point not yet decided
// (neither escaped nor settled) is drawn from the picture shown before the change, resampled to
// its place (nearest pixel), until its own count decides it. It is drawing only: the counts and
// the field are untouched, and a saved picture is drawn without it.
#pragma once

#include "ExactView.h"
#include "textures/TextureTypes.h"

#include <cstdint>
#include <vector>

class ZoomPreview {
public:
    // Keeps the picture `shown` (of view `from`) to draw view `to`'s undecided points from.
    void Start(const kez::TextureLock& shown, const ExactView& from, const ExactView& to);
    void Stop() { active = false; }
    bool Active() const { return active; }
    // The colour of grid pixel (x, y) of the view it was started for: the old picture's pixel
    // at that place (inside its frame), black where the old picture did not reach.
    std::uint32_t At(int x, int y) const;

private:
    static constexpr std::uint32_t kOutside = 0xFF000000u;
    std::vector<std::uint32_t> source;
    int width = 0, height = 0;
    // Old pixel = new pixel times scale plus the offset.
    double scale = 1, offsetX = 0, offsetY = 0;
    bool active = false;
};
