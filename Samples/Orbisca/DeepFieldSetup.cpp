// Deep fields over exact views.
#include "DeepFieldSetup.h"

bool ReferenceServes(const ReferenceOrbit* reference, const ExactView& view) {
    return reference != nullptr && reference->Precision() >= view.WorkingPrecision() &&
           (reference->Extended() || !view.NeedsExtendedExponent()) &&
           view.DistanceInHalfExtents(reference->CRe(), reference->CIm()) <= kReferenceReach;
}

void SetupDeepFieldOver(PointField& field, const ExactView& view, std::shared_ptr<ReferenceOrbit>& reference,
                        double firstColumn, double firstRow) {
    if (!ReferenceServes(reference.get(), view)) {
        // At the centre, with bits to spare so that zooming further in keeps it a while.
        reference.reset();
        reference = std::make_shared<ReferenceOrbit>(view.Re(), view.Im(), view.WorkingPrecision() + 64,
                                                     view.NeedsExtendedExponent());
    }
    DeepView deepView;
    deepView.reference = reference;
    deepView.extended = view.NeedsExtendedExponent();
    deepView.spacing = view.HalfExtentExp() * (2.0 / PointField::kSide);
    view.OffsetOfGridPoint(firstColumn, firstRow, reference->CRe(), reference->CIm(), deepView.leftOffset,
                           deepView.topOffset);
    field.SetupDeepField(deepView);
}
