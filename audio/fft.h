#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

// A radix-2 fast Fourier transform of one size, its twiddle factors and
// bit-reversal order worked out once: the spectra that the sound checks
// and the synthesiser's figures measure are taken with it, and so are the
// short frames of anything that listens.
class Fft {
public:
    // A transform of n points; n must be a power of two from 2 on (else std::invalid_argument).
    explicit Fft(std::size_t n);
    std::size_t size() const { return n_; }
    // The forward transform in place (no scaling); a.size() must be size().
    void forward(std::span<std::complex<double>> a) const;
    // |X[k]|^2 for k in [0, size()/2) of a real signal, zero-padded or cut to size() points.
    std::vector<double> power(std::span<const double> x) const;

private:
    std::size_t n_;
    std::vector<std::size_t> reversed_;  // the index each input lands on
    std::vector<std::complex<double>>
        twiddle_;  // each stage's factors in its own order: e^(-2 pi i k / len), k < len/2
};
