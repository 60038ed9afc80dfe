// The batched deep pass on double differences with 2 lanes (SSE2).
#include "DeepPass.h"

DeepPassFunction DeepPassSse2(Formula formula) { return deep_pass::PassFor<2>(formula); }
