#include "audio/fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

Fft::Fft(std::size_t n) : n_(n)
{
    if (n < 2 || (n & (n - 1)) != 0)
        throw std::invalid_argument("Fft: the size must be a power of two from 2 on");
    reversed_.resize(n);
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        reversed_[i] = j;
    }
    // The factors of e^(-2 pi i k / n), stage after stage (len 2, 4, ... n: every n/len-th), side by side so that
    // each stage reads its own in order.
    std::vector<std::complex<double>> whole(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        whole[k] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
    twiddle_.reserve(n);
    for (std::size_t len = 2; len <= n; len <<= 1)
        for (std::size_t k = 0; k < len / 2; ++k)
            twiddle_.push_back(whole[k * (n / len)]);
}

void Fft::forward(std::span<std::complex<double>> a) const
{
    if (a.size() != n_)
        throw std::invalid_argument("Fft::forward: the input's size is not the transform's");
    for (std::size_t i = 1; i < n_; ++i)
        if (i < reversed_[i])
            std::swap(a[i], a[reversed_[i]]);
    // The butterflies in real arithmetic: the same products and sums as std::complex's (so the same results), without
    // its checks for infinities, which a transform of finite samples never needs and which cost most of its time.
    const std::complex<double>* stage = twiddle_.data();
    for (std::size_t len = 2; len <= n_; len <<= 1) {
        const std::size_t half = len / 2;
        for (std::size_t i = 0; i < n_; i += len) {
            for (std::size_t k = 0; k < half; ++k) {
                const double ar = a[i + k + half].real(), ai = a[i + k + half].imag();
                const double tr = stage[k].real(), ti = stage[k].imag();
                const std::complex<double> u = a[i + k], v(ar * tr - ai * ti, ar * ti + ai * tr);
                a[i + k] = u + v;
                a[i + k + half] = u - v;
            }
        }
        stage += half;
    }
}

std::vector<double> Fft::power(std::span<const double> x) const
{
    std::vector<std::complex<double>> a(n_);
    std::copy_n(x.begin(), std::min(x.size(), n_), a.begin());
    forward(a);
    std::vector<double> p(n_ / 2);
    for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = std::norm(a[k]);
    return p;
}
