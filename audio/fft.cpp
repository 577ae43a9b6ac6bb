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
    twiddle_.resize(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        twiddle_[k] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
}

void Fft::forward(std::span<std::complex<double>> a) const
{
    if (a.size() != n_)
        throw std::invalid_argument("Fft::forward: the input's size is not the transform's");
    for (std::size_t i = 1; i < n_; ++i)
        if (i < reversed_[i])
            std::swap(a[i], a[reversed_[i]]);
    for (std::size_t len = 2; len <= n_; len <<= 1) {
        const std::size_t half = len / 2, step = n_ / len;
        for (std::size_t i = 0; i < n_; i += len) {
            for (std::size_t k = 0; k < half; ++k) {
                const auto u = a[i + k], v = a[i + k + half] * twiddle_[k * step];
                a[i + k] = u + v;
                a[i + k + half] = u - v;
            }
        }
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
