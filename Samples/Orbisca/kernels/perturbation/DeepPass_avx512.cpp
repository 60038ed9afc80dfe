// The batched deep pass, on double differences and below their range, with 8 lanes (AVX-512F).
#include "ScaledLanes.h"

DeepPassFunction DeepPassAvx512(Formula formula, bool extended) { return deep_pass::PassFor<8>(formula, extended); }
