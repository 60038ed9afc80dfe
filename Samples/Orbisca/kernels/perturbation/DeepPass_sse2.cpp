// The batched deep pass on double differences with 2 lanes (any x86-64).
#include "DeepPass.h"

int DeepPassSse2(const DeepPassArgs& args, int begin, int end) {
    return deep_pass::PlainRange<2>(args, begin, end);
}
