// The FFT against a direct sum of the DFT, a tone's power in its own bin,
// and the sizes it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "audio/fft.h"

namespace {

std::vector<std::complex<double>> directDft(const std::vector<std::complex<double>>& x)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    // The plain definition, n * n terms with no scaling: slow, but independent of the code under
    // test. Taking k * t modulo n keeps the angle within one turn, where it is most exact: for n =
    // 512, 511 * 511 = 261121 becomes 1.
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t t = 0; t < n; ++t)
            out[k] += x[t] * std::polar(1.0, -2.0 * std::numbers::pi * double(k * t % n) / double(n));
    return out;
}

TEST(Fft, MatchesTheDirectSumAtEverySize)
{
    // A fixed seed gives the same signals on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (std::size_t n : {2u, 4u, 8u, 64u, 512u}) {
        SCOPED_TRACE(n);
        std::vector<std::complex<double>> x(n);
        for (auto& v : x)
            v = {u(rng), u(rng)};
        // Computed first, because forward() overwrites x with its result.
        const auto expected = directDft(x);
        Fft(n).forward(x);
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_NEAR(std::abs(x[k] - expected[k]), 0.0, 1e-9 * double(n)) << "bin " << k;
    }
}

TEST(Fft, ATonesPowerLiesInItsBinAndPaddingKeepsIt)
{
    constexpr std::size_t kN = 1024;
    const Fft fft(kN);
    for (std::size_t bin : {1u, 37u, 511u}) {
        std::vector<double> x(kN);
        for (std::size_t t = 0; t < kN; ++t)
            x[t] = std::cos(2.0 * std::numbers::pi * double(bin * t) / double(kN));
        const auto p = fft.power(x);
        ASSERT_EQ(p.size(), kN / 2);
        // A cosine of height 1 splits evenly between its bin and the mirrored one, n / 2 in each,
        // so the power here is 1024 * 1024 / 4 = 262144. Only the lower half of the bins is
        // returned.
        EXPECT_NEAR(p[bin], double(kN * kN) / 4.0, 1e-6 * double(kN * kN)) << "bin " << bin;
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (k != bin) {
                EXPECT_LT(p[k], 1e-12 * double(kN * kN)) << "leak into bin " << k;
            }
        }
    }
    // A shorter signal is zero-padded; a longer one is cut to the transform's size.
    const std::vector<double> impulse{1.0};
    // A single 1 followed by zeros has magnitude 1 in every bin.
    for (double v : fft.power(impulse))
        EXPECT_NEAR(v, 1.0, 1e-12);
    EXPECT_EQ(fft.power(std::vector<double>(3 * kN, 0.0)).size(), kN / 2);
}

TEST(Fft, RefusesSizesThatAreNotPowersOfTwo)
{
    // 1 is refused too, although it is a power of two.
    for (std::size_t n : {0u, 1u, 3u, 12u, 1000u})
        EXPECT_THROW(Fft{n}, std::invalid_argument) << n;
    std::vector<std::complex<double>> wrong(8);
    // The vector must have exactly the transform's size; forward() does not pad as power() does.
    EXPECT_THROW(Fft(16).forward(wrong), std::invalid_argument);
}

}  // namespace
