/*
 * Derives frequency ratios and radial shapes from a fixed table of modes. The fundamental must
 * stay the table's first entry, because ratio() divides by it.
 */
#include "membrane_modes.h"

#include <array>

namespace {

// Zeros j_mn of J_m, sorted by value: the membrane's modes in frequency order.
constexpr std::array<MembraneModes::Mode, 25> kModes{{
    {0, 1, 2.404826},
    {1, 1, 3.831706},
    {2, 1, 5.135622},
    {0, 2, 5.520078},
    {3, 1, 6.380162},
    {1, 2, 7.015587},
    {4, 1, 7.588342},
    {2, 2, 8.417244},
    {0, 3, 8.653728},
    {5, 1, 8.771484},
    {3, 2, 9.761023},
    {6, 1, 9.936110},
    {1, 3, 10.173468},
    {4, 2, 11.064709},
    {7, 1, 11.086370},
    {2, 3, 11.619841},
    {0, 4, 11.791534},
    {8, 1, 12.225092},
    {5, 2, 12.338604},
    {3, 3, 13.015201},
    {1, 4, 13.323692},
    {9, 1, 13.354300},
    {6, 2, 13.589290},
    {4, 3, 14.372537},
    {10, 1, 14.475500},
}};

}  // namespace

std::span<const MembraneModes::Mode> MembraneModes::all() { return kModes; }

// For mode (1, 1) this gives 3.831706 / 2.404826, about 1.593.
double MembraneModes::ratio(const Mode& mode) { return mode.zero / kModes[0].zero; }

// At r = 1 the argument is a zero of J_m, so the rim stays still.
double MembraneModes::shape(const Mode& mode, double r) { return besselJ(mode.m, mode.zero * r); }

double MembraneModes::besselJ(int m, double x)
{
    // J_m(x) = sum_k (-1)^k (x/2)^(2k+m) / (k! (k+m)!)
    const double half = x / 2.0;
    // Builds the k = 0 term, (x/2)^m / m!, factor by factor; m = 0 leaves it at 1.
    double term = 1.0;
    for (int i = 1; i <= m; ++i)
        term *= half / i;
    double sum = term;
    for (int k = 1; k < 60; ++k) {
        // Each term follows from the one before: for m = 0, x = 2 they run 1, -1, 0.25.
        term *= -half * half / (static_cast<double>(k) * (k + m));
        sum += term;
        if (term < 1e-18 && term > -1e-18)
            break;
    }
    return sum;
}
