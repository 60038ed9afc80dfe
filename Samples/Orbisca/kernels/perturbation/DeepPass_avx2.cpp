// The batched deep pass on double differences with 4 lanes (AVX2).
#include "DeepPass.h"

DeepPassFunction DeepPassAvx2(Formula formula) { return deep_pass::PassFor<4>(formula); }
