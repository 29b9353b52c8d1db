// The network is a line of 256 neurons, each a colour in fixed point. Every
// sampled pixel pulls its best neuron (chosen with a bias against neurons
// that win too often, so that all of them get used) and, with a falling
// strength, that neuron's neighbours on the line towards it. Learning rate
// and neighbourhood radius shrink over 100 cycles.
#include "neuquant.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace corvanth::codec {

namespace {

constexpr int kNetSize = static_cast<int>(kNeuQuantColors);
constexpr int kCycles = 100;

// Colours are held with 4 fractional bits.
constexpr int kNetBiasShift = 4;

// Frequency and bias are held with 16 fractional bits.
constexpr int kIntBiasShift = 16;
constexpr std::int64_t kIntBias = std::int64_t(1) << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr std::int64_t kBeta = kIntBias >> kBetaShift;  // 1/1024 of a unit
constexpr std::int64_t kBetaGamma = kIntBias << (kGammaShift - kBetaShift);

// Neighbourhood radius, with 6 fractional bits, starting at 1/8 of the line.
constexpr int kInitRad = kNetSize >> 3;
constexpr int kRadiusBiasShift = 6;
constexpr int kInitRadius = kInitRad << kRadiusBiasShift;
constexpr int kRadiusDec = 30;  // the radius loses 1/30 each cycle

// Learning rate with 10 fractional bits; the neighbourhood falloff with 8.
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr std::int64_t kRadBias = std::int64_t(1) << kRadBiasShift;
constexpr std::int64_t kAlphaRadBias = std::int64_t(1) << (kAlphaBiasShift + kRadBiasShift);

// Samples step through the image by a prime that does not divide its size,
// so that the walk visits pixels spread over the whole picture.
constexpr int kPrimes[] = {499, 491, 487, 503};
// Smaller pictures are learnt from every pixel.
constexpr std::size_t kMinPicturePixels = 503;

struct Network {
    std::array<std::array<std::int64_t, 3>, kNetSize> colour{};
    std::array<std::int64_t, kNetSize> bias{};
    std::array<std::int64_t, kNetSize> freq{};
    std::array<std::int64_t, kInitRad> radpower{};
};

void init_network(Network& net) {
    for (int i = 0; i < kNetSize; ++i) {
        // Spread along the grey diagonal.
        const std::int64_t v = (std::int64_t(i) << (kNetBiasShift + 8)) / kNetSize;
        net.colour[i] = {v, v, v};
        net.freq[i] = kIntBias / kNetSize;
        net.bias[i] = 0;
    }
}

void set_radpower(Network& net, int rad, std::int64_t alpha) {
    for (int i = 0; i < rad; ++i)
        net.radpower[i] =
            alpha * (((std::int64_t(rad) * rad - std::int64_t(i) * i) * kRadBias) /
                     (std::int64_t(rad) * rad));
}

// The neuron to move: the nearest by city-block distance after subtracting
// its bias. Every neuron's frequency decays and its bias grows; the plain
// nearest one is marked as a winner.
int contest(Network& net, const std::array<std::int64_t, 3>& c) {
    std::int64_t best_d = std::numeric_limits<std::int64_t>::max();
    std::int64_t best_bias_d = best_d;
    int best = 0, best_bias = 0;
    for (int i = 0; i < kNetSize; ++i) {
        const auto& n = net.colour[i];
        const std::int64_t dist =
            std::llabs(n[0] - c[0]) + std::llabs(n[1] - c[1]) + std::llabs(n[2] - c[2]);
        if (dist < best_d) {
            best_d = dist;
            best = i;
        }
        const std::int64_t bias_dist = dist - (net.bias[i] >> (kIntBiasShift - kNetBiasShift));
        if (bias_dist < best_bias_d) {
            best_bias_d = bias_dist;
            best_bias = i;
        }
        const std::int64_t beta_freq = net.freq[i] >> kBetaShift;
        net.freq[i] -= beta_freq;
        net.bias[i] += beta_freq << kGammaShift;
    }
    net.freq[best] += kBeta;
    net.bias[best] -= kBetaGamma;
    return best_bias;
}

void move_towards(std::array<std::int64_t, 3>& n, const std::array<std::int64_t, 3>& c,
                  std::int64_t strength, std::int64_t unit) {
    for (int k = 0; k < 3; ++k) n[k] -= (strength * (n[k] - c[k])) / unit;
}

// Moves the neighbours within `rad` of neuron i, less the farther they are.
void alter_neighbours(Network& net, int rad, int i, const std::array<std::int64_t, 3>& c) {
    const int lo = std::max(i - rad, -1);
    const int hi = std::min(i + rad, kNetSize);
    int j = i + 1, k = i - 1, m = 1;
    while (j < hi || k > lo) {
        const std::int64_t a = net.radpower[m++];
        if (j < hi) move_towards(net.colour[j++], c, a, kAlphaRadBias);
        if (k > lo) move_towards(net.colour[k--], c, a, kAlphaRadBias);
    }
}

std::size_t sample_step(std::size_t pixel_count) {
    if (pixel_count < kMinPicturePixels) return 1;
    for (int prime : kPrimes)
        if (pixel_count % prime != 0) return prime;
    return kPrimes[3];
}

void learn(Network& net, const std::uint8_t* rgba, std::size_t pixel_count, int sample_factor) {
    if (pixel_count < kMinPicturePixels) sample_factor = 1;
    const int alpha_dec = 30 + (sample_factor - 1) / 3;
    const std::size_t samples = pixel_count / std::size_t(sample_factor);
    const std::size_t delta = std::max<std::size_t>(1, samples / kCycles);
    std::int64_t alpha = kInitAlpha;
    int radius = kInitRadius;
    int rad = radius >> kRadiusBiasShift;
    if (rad <= 1) rad = 0;
    set_radpower(net, rad, alpha);

    const std::size_t step = sample_step(pixel_count);
    std::size_t at = 0;
    for (std::size_t i = 0; i < samples;) {
        const std::uint8_t* p = rgba + 4 * at;
        const std::array<std::int64_t, 3> c = {std::int64_t(p[0]) << kNetBiasShift,
                                               std::int64_t(p[1]) << kNetBiasShift,
                                               std::int64_t(p[2]) << kNetBiasShift};
        const int j = contest(net, c);
        move_towards(net.colour[j], c, alpha, kInitAlpha);
        if (rad != 0) alter_neighbours(net, rad, j, c);

        at = (at + step) % pixel_count;
        ++i;
        if (i % delta == 0) {
            alpha -= alpha / alpha_dec;
            radius -= radius / kRadiusDec;
            rad = radius >> kRadiusBiasShift;
            if (rad <= 1) rad = 0;
            set_radpower(net, rad, alpha);
        }
    }
}

std::uint8_t to_byte(std::int64_t fixed) {
    const std::int64_t v = (fixed + (1 << (kNetBiasShift - 1))) >> kNetBiasShift;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

}  // namespace

std::array<Rgb, kNeuQuantColors> neuquant_palette(const std::uint8_t* rgba,
                                                  std::size_t pixel_count, int sample_factor) {
    Network net;
    init_network(net);
    if (pixel_count > 0) learn(net, rgba, pixel_count, std::max(sample_factor, 1));
    std::array<Rgb, kNeuQuantColors> palette;
    for (int i = 0; i < kNetSize; ++i)
        palette[i] = {to_byte(net.colour[i][0]), to_byte(net.colour[i][1]),
                      to_byte(net.colour[i][2])};
    return palette;
}

}  // namespace corvanth::codec
