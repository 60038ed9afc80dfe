// The batched deep pass on double differences with 8 lanes (AVX-512F).
#include "DeepPass.h"

DeepPassFunction DeepPassAvx512(Formula formula) { return deep_pass::PassFor<8>(formula); }
