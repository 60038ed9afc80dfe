// The keys that change the plane: F (the next formula) and J (a Julia set and back).
#include "OrbiscaApp.h"

#include "input/Input.h"

// Switches between formulas and between a parameter plane and its Julia sets, each time by
// choosing a plane and a view and passing both to ShowPlane. The plane goes into the field first,
// because the points' starting values depend on it. `parameterView` holds the way back from a
// Julia set.
void OrbiscaApp::ShowPlane(const Plane& nextPlane, const ExactView& next) {
    field.UsePlane(nextPlane);
    ShowView(next);
    SetupFieldForView();
    // Clears the record of the last drawing, so the old picture is not taken for the new plane's.
    drawnPicture = DrawnPicture{};
}

void OrbiscaApp::NextFormula() {
    AdoptDoubleView();
    const Formula current = field.CurrentPlane().formula;
    std::size_t at = 0;
    while (kFormulas[at] != current) ++at;
    Plane next;
    // Wraps from the last formula to the first.
    next.formula = kFormulas[(at + 1) % kFormulas.size()];
    const Plane::Home home = next.HomeView();
    // The kept view belongs to the formula being left.
    parameterView.reset();
    ShowPlane(next, ExactView(home.re, home.im, home.half));
    explorerSettings.formula = FormulaName(next.formula);
    explorerSettings.Save();
    ShowNotice(std::string("formula ") + FormulaName(next.formula));
}

void OrbiscaApp::SwitchJulia() {
    AdoptDoubleView();
    const Plane current = field.CurrentPlane();
    if (current.julia) {
        Plane back;
        back.formula = current.formula;
        const Plane::Home home = back.HomeView();
        // Copied before the reset below frees it.
        const ExactView to = parameterView ? *parameterView : ExactView(home.re, home.im, home.half);
        parameterView.reset();
        ShowPlane(back, to);
        return;
    }
    // The c under the mouse, with the digits that tell it from its neighbours; else the centre.
    const PictureLayout layout = Layout();
    const int px = layout.PixelX(Input::mouseX), py = layout.PixelY(Input::mouseY);
    const bool overPicture = px >= 0 && px < PointField::kSide && py >= 0 && py < PointField::kSide;
    const std::string re = overPicture ? view.GridPointText(px, py, false) : view.CentreReText(view.LocatingDigits(view.Re()));
    const std::string im = overPicture ? view.GridPointText(px, py, true) : view.CentreImText(view.LocatingDigits(view.Im()));
    Plane julia;
    std::string error;
    if (!Plane::JuliaOf(current.formula, re, im, julia, error)) {
        ShowNotice("no Julia set: " + error);
        return;
    }
    // Kept only once the Julia set is valid, and before ShowPlane replaces the view.
    parameterView = std::make_unique<ExactView>(view);
    const Plane::Home home = julia.HomeView();
    ShowPlane(julia, ExactView(home.re, home.im, home.half));
    ShowNotice("Julia set of c = " + re + " " + im);
}
