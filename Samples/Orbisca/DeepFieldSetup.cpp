// Deep fields over exact views.
#include "DeepFieldSetup.h"

bool ReferenceServes(const ReferenceOrbit* reference, const ExactView& view, const Plane& plane) {
    return reference != nullptr && reference->OrbitPlane() == plane && reference->Precision() >= view.WorkingPrecision() &&
           (reference->Extended() || !view.NeedsExtendedExponent()) &&
           view.DistanceInHalfExtents(reference->PointRe(), reference->PointIm()) <= kReferenceReach;
}

void SetupDeepFieldOver(PointField& field, const ExactView& view, std::shared_ptr<ReferenceOrbit>& reference,
                        double firstColumn, double firstRow) {
    if (!ReferenceServes(reference.get(), view, field.CurrentPlane())) {
        // At the centre, with bits to spare so that zooming further in keeps it a while.
        reference.reset();
        reference = std::make_shared<ReferenceOrbit>(field.CurrentPlane(), view.Re(), view.Im(),
                                                     view.WorkingPrecision() + 64, view.NeedsExtendedExponent());
    }
    DeepView deepView;
    deepView.reference = reference;
    deepView.extended = view.NeedsExtendedExponent();
    deepView.spacing = view.HalfExtentExp() * (2.0 / PointField::kSide);
    view.OffsetOfGridPoint(firstColumn, firstRow, reference->PointRe(), reference->PointIm(), deepView.leftOffset,
                           deepView.topOffset);
    field.SetupDeepField(deepView);
}
