#pragma once

namespace mapedit {

// Whether the processor has AVX2. The build assumes only SSE2, so the pixel loops that take
// eight or sixteen pixels a step with AVX2 choose that path at run time.
inline bool HasAvx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
#else
    return false;
#endif
}

} // namespace mapedit
