// The batched deep pass on double differences with 4 lanes (AVX2).
#include "DeepPass.h"

int DeepPassAvx2(const DeepPassArgs& args, int begin, int end) {
    return deep_pass::PlainRange<4>(args, begin, end);
}
