// The batched deep pass on double differences with 8 lanes (AVX-512F).
#include "DeepPass.h"

int DeepPassAvx512(const DeepPassArgs& args, int begin, int end) {
    return deep_pass::PlainRange<8>(args, begin, end);
}
