#pragma once

#include <cstdint>
#include <vector>

// How one stroke on a drum head sounds: the parameters of MembraneStroke.
// Amounts are relative to the modal part, whose mode weights sum to 1.
struct MembraneParams {
    double f0 = 100.0;          // fundamental, Hz
    int modes = 16;             // number of membrane modes summed (at most 25)
    double strikePos = 0.3;     // where the head is struck: 0 centre, 1 rim
    double t60 = 0.5;           // T60 of the fundamental, s
    double decayExp = 1.0;      // mode k decays with T60 = t60 / ratio^decayExp
    double contactMs = 2.0;     // hand contact time: longer is duller
    double glide = 0.0;         // pitch starts this fraction high ...
    double glideMs = 60.0;      // ... and falls back to f0 with this time constant
    double asym = 0.35;         // radiation weight asym / m of modes with m nodal diameters
    double skinAmt = 0.0;       // low-passed skin noise
    double bodyNoiseAmt = 0.0;  // noise band-passed around the first 8 modes ...
    double bodyNoiseMs = 80.0;  // ... over this time
    double noiseAmt = 0.0;      // band-passed slap burst ...
    double noiseF = 3000.0;     // ... at this centre, Hz
    double noiseQ = 1.0;        // ... with this quality
    double noiseMs = 10.0;      // ... lasting this long
    double clickAmt = 0.0;      // 1.5 ms beater click
    double bodyF = 0.0;         // optional shell resonance, Hz (0 = none) ...
    double bodyAmt = 0.0;       // ... its level
    double bodyT60 = 0.1;       // ... and its T60, s
    int highModes = 0;          // skin and shell resonances ...
    double highLoHz = 450.0;    // ... from this ...
    double highHiHz = 4500.0;   // ... to this, Hz (thinning out above it) ...
    double highAmt = 0.0;       // ... their level together ...
    double highT60 = 0.15;      // ... their T60 at 1 kHz (shorter above, longer below), s ...
    double highTilt = 0.0;      // ... and their level's slope over frequency, dB per octave
    double contactAmt = 0.0;    // the hand's contact transient: a short broadband crack
};

// Synthesises one hand or beater stroke on a circular drum head as a sum of
// membrane modes. Each mode's level follows the mode shape at the strike
// point, a lower radiation weight for modes with nodal diameters and the
// low-pass of the hand's contact time; each decays with its own T60 and the
// off-centre modes beat slowly as split pairs. Above the membrane's lowest
// modes a drum rings with many close resonances of the skin and shell; a
// set of them, fixed per drum (drawn from its fundamental, so the open
// stroke and the slap of one drum share them), rings between about 0.45 and
// 4.5 kHz. A pitch fall shared by every mode, a contact transient, noise
// layers (head body, skin, slap, click; 4th-order filters, so that no hiss
// leaks through their skirts) and an optional shell resonance make it a drum
// rather than a chord of sines. All randomness comes from the seed, so a
// stroke is the same sound on every run.
class MembraneStroke {
public:
    // Renders lengthS seconds at fs Hz, unnormalised; pitchScale retunes the whole stroke (song variants).
    static std::vector<double> render(const MembraneParams& p, double lengthS, std::uint64_t seed, double fs,
        double pitchScale = 1.0);
};
