// OrbiscaApp: start-up, the frame's order of work and the iteration budget.
#include "OrbiscaApp.h"

#include "DeepFieldSetup.h"
#include "ExplorerOptions.h"

#include "app/Clock.h"
#include "diagnostics/Console.h"
#include "diagnostics/Profiler.h"
#include "textures/Texture.h"

#include <algorithm>
#include <exception>

// Starts the explorer and advances it frame by frame: input changes the view, passes are run on
// the field within a time budget, and the picture is redrawn where it is out of date. The view is
// held twice, as an exact view and as its roundings in doubles, and the two have to be brought
// together before the field is set up. Shallow views compute the field directly; deep ones need a
// reference orbit, which is kept, taken from the look-ahead or renewed, and lengthened as passes
// ask for more of it.
kez::KezLibApp* CreateApplication() { return new OrbiscaApp(); }

OrbiscaApp::~OrbiscaApp() = default;

void OrbiscaApp::Init(std::int32_t, char**) {
    reference.reset();
    explorerSettings.Load();
    colouring = ColouringMode::kRange;
    if (!ColouringByName(explorerSettings.colouring, colouring)) {
        Console::Print("$2Warning: $0There is no colouring mode \"%s\"; \"range\" is used.",
                       explorerSettings.colouring.c_str());
        // Puts the mode really in use into the settings, so the next save does not write the
        // unknown name back.
        explorerSettings.colouring = ColouringName(colouring);
    }
    BuildPalette();
    // Without its picture the explorer still runs: it computes, and shows its status lines.
    try {
        fieldTexture = CreateFieldTexture();
    } catch (const std::exception& error) {
        Console::Print("$3Error:$0 The picture texture \"orbisca\" could not be created (%s); nothing will be drawn.",
                       error.what());
        fieldTexture.reset();
    }
    // The plane has to be chosen before HomeView, which reads the home view from it.
    field.UsePlane(ExplorerOptions::AtStart().StartingPlane(explorerSettings.formula));
    parameterView.reset();
    HomeView();
    if (const ExactView* start = ExplorerOptions::AtStart().view.get()) {
        ShowView(*start);
        SetupFieldForView();
    } else if (field.CurrentPlane().IsDefault()) {
        // The edges of the default home view, -0.75 and 0 plus and minus 1.3.
        field.SetupField(-2.05, -1.3, 0.55, 1.3);
    } else {
        SetupFieldForView();
    }
    dragging = false;
    // Forgets what was last drawn, so the first frame draws the picture.
    drawnPicture = DrawnPicture{};
}

// Sets the view alone; the caller sets up the field afterwards.
void OrbiscaApp::HomeView() {
    const Plane::Home home = field.CurrentPlane().HomeView();
    centreX = home.re;
    centreY = home.im;
    halfExtentX = home.half;
    halfExtentY = home.half;
    view = ExactView(centreX, centreY, halfExtentY);
}

void OrbiscaApp::ShowView(const ExactView& next) {
    view = next;
    centreX = view.CentreX();
    centreY = view.CentreY();
    halfExtentX = halfExtentY = view.HalfExtent();
}

// halfExtentX is left out, since a step in doubles may leave it a rounding away from halfExtentY.
bool OrbiscaApp::DoublesShowView() const {
    return centreX == view.CentreX() && centreY == view.CentreY() && halfExtentY == view.HalfExtent();
}

// The test matters in deep views: rebuilding the exact view from doubles that already match it
// would lose the digits a double cannot hold.
void OrbiscaApp::AdoptDoubleView() {
    if (!DoublesShowView()) view = ExactView(centreX, centreY, halfExtentY);
}

// Every change that cannot shift the computed points ends here.
void OrbiscaApp::SetupFieldForView() {
    AdoptDoubleView();
    deepPacing.Restart();
    if (!view.NeedsPerturbation()) {
        reference.reset();
        // Zero makes the next deep set-up count as no inward zoom, so looking ahead starts with
        // the second deep one at the earliest.
        deepHalfExtent = FloatExp{};
        field.SetupField(centreX - halfExtentX, centreY - halfExtentY, centreX + halfExtentX,
                         centreY + halfExtentY);
        return;
    }
    const Plane& plane = field.CurrentPlane();
    if (!ReferenceServes(reference.get(), view, plane)) {
        ReferenceAhead::Made ahead = referenceAhead.Take(view, plane);
        // The look-ahead may have nothing to give; the old reference is then handed on to the
        // set-up as it is.
        if (ahead.reference) reference = std::move(ahead.reference);
        field.AdoptExtendedArrays(std::move(ahead.extendedArrays));
    }
    SetupDeepFieldOver(field, view, reference, 0, 0, referencePoint, kLongestNucleusPeriodInFrames);
    // While the zoom goes inward, the reference after this one is looked for before it is needed.
    const FloatExp half = view.HalfExtentExp();
    // Only a smaller half-extent than the last deep set-up's counts as zooming in; a pan at the
    // same scale does not.
    if (MagnitudeLess(half, deepHalfExtent)) {
        referenceAhead.LookAhead(view, plane, reference.get(), referencePoint, kLongestNucleusPeriodInFrames,
                                 !field.HasExtendedArrays());
    }
    deepHalfExtent = half;
}

// Navigation comes first so that the passes go to the new view's field, and the drawing last so
// that it shows this frame's escapes.
void OrbiscaApp::FrameMove(float) {
    Navigate();
    RunIterationBudget();
    if (fieldTexture && !PictureIsCurrent()) DrawOrbisca(*fieldTexture);
}

int OrbiscaApp::RunIterationBudget() {
    const std::uint32_t start = Clock::Ticks();
    // Multiplied in 64 bits, because 25 times a clock rate above about 171 million ticks a second
    // overflows 32. At 10,000,000 ticks a second the budget is 250,000.
    const std::uint32_t budget = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(Clock::TicksPerSec()) * kBudgetMilliseconds / 1000);
    int passes = 0;
    for (;;) {
        // The unsigned difference stays right when the tick counter wraps round.
        const std::uint32_t elapsed = Clock::Ticks() - start;
        if (elapsed >= budget) break;
        // A freshly set-up field (no iterations yet) always gets passes.
        if (field.convergingCount <= 0 && field.iterationCount != 0) break;
        // Worked out anew each turn, as activeCount can reach 0 during the frame and bring fast
        // mode back to 100 passes.
        const int frameMost = explorerSettings.fastMode && field.activeCount != 0 ? kFastModeMaxPasses : kMaxPassesPerFrame;
        if (passes >= frameMost) break;
        if (field.CountsFull()) break;
        // A deep field may run its passes many at once (linear maps carry its points over many
        // steps), as its pacing finds cheaper, within the frame's passes and the time left; a
        // frame that ran some ends where not even one more fits. Its single passes, where the
        // pacing owes several, run in one call too.
        const std::uint32_t allowed = std::min(
            static_cast<std::uint32_t>(frameMost - passes),
            static_cast<std::uint32_t>(PointField::kCountMask - field.iterationCount / PointStorage::kStepsPerPass));
        const double timeLeft = static_cast<double>(budget - elapsed);
        std::uint32_t batch = field.IsDeep() ? deepPacing.Next(allowed, field.activeCount, timeLeft) : 1;
        // No batch fits the time left: a frame that has run passes ends, one that has run none
        // still does a single pass, so a slow field goes on.
        if (batch == 0) {
            if (passes > 0) break;
            batch = 1;
        }
        // Noted before SinglePasses may raise batch: if that turns 1 into 8, these are still eight
        // single passes and must not be run or timed as maps.
        const bool maps = batch > 1;
        if (field.IsDeep() && batch == 1) batch = deepPacing.SinglePasses(allowed, field.activeCount, timeLeft);
        if (const std::size_t needed = field.DeepReferenceNeeded(batch); needed > 0) {
            KEZ_PROFILE_SCOPE("ReferenceOrbit");
            ReferenceOrbit& deepReference = *field.DeepReference();
            const bool boundMetBefore = deepReference.MetLengthBound();
            // Extends by at least 64 values: a need of 10 gives 64, a need of 200 gives 200. The
            // loop then starts over, so the time is checked again before any pass.
            deepReference.Extend(std::max(needed, kReferenceChunk));
            if (!boundMetBefore && deepReference.MetLengthBound()) {
                Console::Print("$2Warning: $0The reference orbit stops at %zu values, all the memory allows; points "
                               "that run longer continue from its start and may lose detail finer than a double.",
                               deepReference.Length());
            }
            continue;
        }
        KEZ_PROFILE_SCOPE("IterateOrbisca");
        const std::uint32_t passStart = Clock::Ticks();
        // Taken before the passes, which can lower activeCount, so that the pacing sets the time
        // against the points they started with.
        const std::int32_t live = field.activeCount;
        if (batch == 1) {
            field.IterateOrbisca();
        } else if (maps) {
            field.IterateDeepPasses(batch);
        } else {
            field.IterateDeepSinglePasses(batch);
        }
        passes += static_cast<int>(batch);
        if (field.IsDeep() && maps) {
            deepPacing.Ran(batch, live, Clock::Ticks() - passStart, budget);
        } else if (field.IsDeep()) {
            deepPacing.RanSingles(batch, live, Clock::Ticks() - passStart);
        }
    }
    return passes;
}
