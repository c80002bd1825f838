#include "passes.h"

#include <cmath>
#include <cstring>

std::vector<PAIRKERNEL> RunnableKernels()
{
    std::vector<PAIRKERNEL> kernels;
    for (const PAIRKERNEL kernel : Kernels)
        if (Supported(kernel)) kernels.push_back(kernel);
    return kernels;
}

std::string KernelName(PAIRKERNEL kernel)
{
    return std::string(NameOf(kernel)) + " kernel";
}

std::string Unrunnable(PAIRKERNEL kernel)
{
    std::string reason = "the " + KernelName(kernel) + " needs " + RequirementOf(kernel) +
                         ", which this processor lacks: no test here runs it";
    // QEMU's user mode (7.2) emulates AVX2 and FMA, but not AVX-512.
    if (kernel == PAIRKERNEL::Vector)
        reason +=
            ". QEMU's user mode has them: qemu-x86_64 -cpu max build/pass_tests (and "
            "build/sim_tests) runs their tests with it";
    return reason;
}

std::vector<PassVariant> PassVariants()
{
    std::vector<PassVariant> variants = {{"reference", true, PAIRKERNEL::Scalar, 1, 1}};
    for (const PAIRKERNEL kernel : RunnableKernels()) {
        for (const int threads : {1, 2, 3, 8})
            for (const int pairsPerTask : {1, PAIRPASS::DefaultPairsPerTask})
                variants.push_back({"parallel, " + KernelName(kernel) + ", " +
                                        std::to_string(threads) + " threads, " +
                                        std::to_string(pairsPerTask) + " pairs per task",
                                    false, kernel, threads, pairsPerTask});
    }
    return variants;
}

void Run(PAIRPASS& pass, const PassVariant& variant, PAIRBODIES& bodies)
{
    if (variant.reference)
        PAIRPASS::Reference(bodies);
    else
        pass.Run(bodies);
}

std::uint32_t Bits(float value)
{
    if (std::isnan(value)) return 0x7fc00000;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

PAIRBODIES PassBodies(const std::vector<BODY>& bodies)
{
    PAIRBODIES pass;
    pass.Reset(static_cast<int>(bodies.size()));
    for (std::size_t i = 0; i < bodies.size(); ++i) pass.Set(static_cast<int>(i), bodies[i]);
    return pass;
}

std::vector<std::uint32_t> Bits(const PAIRBODIES& bodies)
{
    std::vector<std::uint32_t> bits;
    for (int k = 0; k < bodies.Count(); ++k) {
        const BODY body = bodies.Get(k);
        bits.push_back(static_cast<std::uint32_t>(bodies.Origin(k)));
        for (const float value : {body.x, body.y, body.vx, body.vy, body.mass})
            bits.push_back(Bits(value));
    }
    return bits;
}

void ExpectBody(const BODY& body, const BODY& expected, double within)
{
    EXPECT_NEAR(body.x, expected.x, within);
    EXPECT_NEAR(body.y, expected.y, within);
    EXPECT_NEAR(body.vx, expected.vx, within);
    EXPECT_NEAR(body.vy, expected.vy, within);
    EXPECT_EQ(body.mass, expected.mass);
}

// Contact radii are half the fourth roots of the masses: 0.5 for 1, 1 for 16, 2 for 256.
const std::vector<MergeScenario>& MergeScenarios()
{
    static const std::vector<MergeScenario> scenarios = {
        {"two light bodies apart pull each other",
         {{0, 0, 0, 0, 1}, {2, 0, 0, 0, 1}},
         {{0, {0, 0, Pull / 4, 0, 1}}, {1, {2, 0, -Pull / 4, 0, 1}}},
         1e-8},
        {"touching bodies merge into the earlier with their momentum",
         {{0, 0, 1, 0, 16}, {1.4f, 0, 0, 17, 1}},
         {{0, {0, 0, 16.0f / 17, 1, 17}}},
         0},
        // Grown to radius about 1.0153, the first absorbs the third, which it did not touch before.
        {"a grown body goes on absorbing in the same turn",
         {{0, 0, 0, 0, 16}, {1.4f, 0, 0, 0, 1}, {-1.51f, 0, 0, 0, 1}},
         {{0, {0, 0, 0, 0, 18}}},
         0},
        // The first is pulled by the second, then absorbs the third, which shares its momentum
        // out over mass 17; the second is pulled by mass 17 at distance 10 (not by 16 at 10 and
        // 1 at 11.4).
        {"a later body is pulled by the merged body only",
         {{0, 0, 0, 0, 16}, {10, 0, 0, 0, 1}, {-1.4f, 0, 0, 0, 1}},
         {{0, {0, 0, Pull / 100 * 16 / 17, 0, 17}}, {1, {10, 0, -Pull * 17 / 100, 0, 1}}},
         1e-8},
        // The first passes the second by (1 + 0.5 < 1.6), pulled by it, absorbs the third and
        // reaches radius about 1.19; in its own turn the second then touches it and absorbs it.
        {"a later body survives when the earlier grew into it before its turn",
         {{0, 0, 0, 0, 16}, {1.6f, 0, 0, 0, 1}, {-1.9f, 0, 0, 0, 16}},
         {{1, {1.6f, 0, Pull / 2.56 * 16 / 33, 0, 33}}},
         1e-8},
        {"equal masses merge",
         {{0, 0, 0.5f, -1, 8}, {1, 0, -0.25f, 2, 8}},
         {{0, {0, 0, 0.125f, 0.5f, 16}}},
         0},
        {"a light body absorbs a heavy one",
         {{0, 0, 3, 1, 1}, {2, 0, -0.01f, 0.02f, 512}},
         {{0, {0, 0, (3 - 5.12) / 513, (1 + 10.24) / 513, 513}}},
         1e-8},
        {"a head-on merge comes to rest",
         {{0, 0, 2, 0, 64}, {1, 0, -2, 0, 64}},
         {{0, {0, 0, 0, 0, 128}}},
         0},
        {"three merge in one turn with their momentum",
         {{0, 0, 1, 1, 16}, {1.4f, 0, -2, 0.5f, 1}, {-1.51f, 0, 0.25f, 3, 1}},
         {{0, {0, 0, 14.25 / 18, 19.5 / 18, 18}}},
         1e-6},
    };
    return scenarios;
}
