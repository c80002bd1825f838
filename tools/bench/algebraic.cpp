#include "algebraic.h"

#include <cmath>

namespace {

// G M / L^2: the change of velocity that a unit of mass at a world distance of 1 gives in a step.
constexpr double Pull = 6.67259e-13 * (1.989e30 / 100) / (1495980000.0 * 1495980000.0);

// The pulls of all bodies on body i, in the form compilers turn into vector code: this source is
// built with -ffast-math, which lets the sums go in any order.
__attribute__((always_inline)) inline void PullsOnBody(int i, const float* x, const float* y,
                                                       const float* m, int n, double& ax,
                                                       double& ay)
{
    double sx = 0, sy = 0;
    const double xi = x[i], yi = y[i];
    for (int j = 0; j < n; ++j) {
        const double dx = x[j] - xi;
        const double dy = y[j] - yi;
        const double r2 = dx * dx + dy * dy;
        const double scale = r2 > 0 ? m[j] / (r2 * std::sqrt(r2)) : 0;
        sx += dx * scale;
        sy += dy * scale;
    }
    ax = Pull * sx;
    ay = Pull * sy;
}

using PULLSON = void (*)(int, const float*, const float*, const float*, int, double&, double&);

void PullsOnPlain(int i, const float* x, const float* y, const float* m, int n, double& ax,
                  double& ay)
{
    PullsOnBody(i, x, y, m, n, ax, ay);
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) void PullsOnAvx2(int i, const float* x, const float* y,
                                                     const float* m, int n, double& ax, double& ay)
{
    PullsOnBody(i, x, y, m, n, ax, ay);
}

// The build for AVX2 where the processor has it, chosen at the first step rather than by the
// loader (target_clones): a sanitizer's runtime is not up yet when the loader picks.
PULLSON ChoosePullsOn()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? PullsOnAvx2
                                                                           : PullsOnPlain;
}
#else
// Elsewhere the processor's own vector unit, where the build's instruction set has one.
PULLSON ChoosePullsOn()
{
    return PullsOnPlain;
}
#endif

}  // namespace

ALGEBRAIC::ALGEBRAIC(const std::vector<BODY>& bodies)
{
    for (const BODY& body : bodies) {
        x.push_back(body.x);
        y.push_back(body.y);
        vx.push_back(body.vx);
        vy.push_back(body.vy);
        mass.push_back(body.mass);
    }
}

void ALGEBRAIC::Step(THREADPOOL& threads)
{
    static const PULLSON PullsOn = ChoosePullsOn();
    const int n = static_cast<int>(x.size());
    threads.Run(n, 16, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            double ax, ay;
            PullsOn(i, x.data(), y.data(), mass.data(), n, ax, ay);
            vx[i] += static_cast<float>(ax);
            vy[i] += static_cast<float>(ay);
        }
    });
    for (int i = 0; i < n; ++i) {
        x[i] += vx[i];
        y[i] += vy[i];
    }
}

std::vector<BODY> ALGEBRAIC::Bodies() const
{
    std::vector<BODY> bodies;
    for (std::size_t i = 0; i < x.size(); ++i)
        bodies.push_back({x[i], y[i], vx[i], vy[i], mass[i]});
    return bodies;
}
