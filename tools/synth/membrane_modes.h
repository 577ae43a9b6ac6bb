#pragma once

#include <span>

// The vibration modes of an ideal circular membrane clamped at its rim,
// lowest first. Mode (m, n) has m nodal diameters and n nodal circles
// (counting the rim); its frequency is proportional to the n-th zero of the
// Bessel function J_m, and its shape along a radius is J_m(zero * r). The
// stroke synthesis reads the frequency ratios and the shape value where the
// hand strikes the head.
class MembraneModes {
public:
    // One mode: nodal diameters m, nodal circles n, Bessel zero j_mn.
    struct Mode {
        int m;
        int n;
        double zero;
    };

    // The 25 lowest modes, in rising frequency.
    static std::span<const Mode> all();

    // Frequency of a mode relative to the fundamental (0, 1).
    static double ratio(const Mode& mode);

    // Mode shape at radius r (0 = centre, 1 = rim): J_m(j_mn * r).
    static double shape(const Mode& mode, double r);

    // Bessel function of the first kind J_m(x), by its power series (accurate for x below about 20).
    static double besselJ(int m, double x);
};
