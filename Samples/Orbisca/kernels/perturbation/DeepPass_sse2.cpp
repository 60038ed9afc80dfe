// The batched deep pass, on double differences and below their range, with 2 lanes (SSE2).
#include "ScaledLanes.h"

DeepPassFunction DeepPassSse2(Formula formula, bool extended) { return deep_pass::PassFor<2>(formula, extended); }
