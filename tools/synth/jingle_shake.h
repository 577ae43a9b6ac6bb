#pragma once

#include <cstdint>
#include <vector>

// How a shake of a jingle instrument sounds: the parameters of JingleShake.
struct JingleParams {
    int jingles = 8;      // number of jingles (metal discs) on the frame
    int partials = 6;     // inharmonic partials per jingle
    double fLo = 3500.0;  // partials lie in fLo..fHi, Hz
    double fHi = 17000.0;
    double partialT60 = 0.3;       // ring time of a jingle's partials, s
    double collisionRate = 5000.;  // collisions per second at full shake energy
    double systemT = 0.03;         // time constant of the shake energy's decay, s
    double clickAmt = 0.08;        // 0.6 ms click at each collision
    double detune = 0.01;          // each collision shifts every partial by up to this fraction
    double noiseAmt = 0.0;         // the rattle's noise at each collision (high-passed) ...
    double noiseMs = 3.0;          // ... decaying with this time constant
    int shakes = 1;                // number of shakes ...
    double shakeGapMs = 65.0;      // ... this far apart
    bool swell = false;            // shake strengths swell 0.5 + 0.5 sin(pi (k+1) / (shakes+1))
    double thumpF = 0.0;           // frame thump at each shake, Hz (0 = none) ...
    double thumpAmt = 0.0;         // ... its level
    double thumpT60 = 0.06;        // ... and its T60, s
};

// Synthesises jingles by stochastic collisions (the PhISEM idea): a shake
// puts energy into the instrument that decays over systemT; while it lasts,
// jingles collide at random moments at a rate that follows the energy, and
// each collision rings one jingle's inharmonic partials with a short click
// and a burst of rattle noise. Two discs never meet the same way twice, so
// every collision shifts each partial (by up to `detune`), strikes each one
// at its own strength and leaves some silent: the sum is a shimmer, not a
// chord of fixed lines. The seed fixes every random choice, so a shake is
// the same sound on every run.
class JingleShake {
public:
    // Renders lengthS seconds at fs Hz, unnormalised.
    static std::vector<double> render(const JingleParams& p, double lengthS, std::uint64_t seed, double fs);
};
