// The batched deep pass, on double differences and below their range, with 4 lanes (AVX2).
#include "ScaledLanes.h"

DeepPassFunction DeepPassAvx2(Formula formula, bool extended) { return deep_pass::PassFor<4>(formula, extended); }
