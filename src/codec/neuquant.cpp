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

// Win frequencies are held with 16 fractional bits and start equal; each
// step they decay by 1/1024 and the winner's grows by 1/1024 of a unit. The
// bias (the frequency deficit, scaled by 1024) is compared with distances
// after a shift by 16 - 4 bits.
constexpr int kIntBiasShift = 16;
constexpr std::int32_t kInitFreq = (1 << kIntBiasShift) / kNetSize;
constexpr int kBetaShift = 10;
constexpr std::int32_t kBeta = (1 << kIntBiasShift) >> kBetaShift;
constexpr int kGammaShift = 10;
constexpr int kBiasTermShift = kIntBiasShift - kNetBiasShift - kGammaShift;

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

// Structure of arrays, so that the per-sample pass over all neurons runs on
// vector lanes.
struct Network {
    std::array<std::int32_t, kNetSize> r{}, g{}, b{};
    std::array<std::int32_t, kNetSize> freq{};
    std::array<std::int64_t, kInitRad> radpower{};
};

void init_network(Network& net) {
    for (int i = 0; i < kNetSize; ++i) {
        // Spread along the grey diagonal.
        const std::int32_t v = (i << (kNetBiasShift + 8)) / kNetSize;
        net.r[i] = net.g[i] = net.b[i] = v;
        net.freq[i] = kInitFreq;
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
//
// Each step moves the same amount between a neuron's frequency and its bias
// (the decay freq >> 10 from the one to the other, in bias units of 1024;
// a win 64 the other way), so bias = 1024 * (kInitFreq - freq) at all times
// and is not stored: the bias term bias >> 12 is (kInitFreq - freq) >> 2.
int contest(Network& net, std::int32_t cr, std::int32_t cg, std::int32_t cb) {
    // Distances carry the neuron index in their low 8 bits, so that one
    // minimum (a reduction on vector lanes) is the first nearest neuron.
    // Distances are below 3 * 4096 and frequencies stay between kInitFreq
    // and about 65600, so the keys fit easily.
    std::int32_t best_key = std::numeric_limits<std::int32_t>::max();
    std::int32_t best_bias_key = best_key;
    for (int i = 0; i < kNetSize; ++i) {
        const std::int32_t d =
            std::abs(net.r[i] - cr) + std::abs(net.g[i] - cg) + std::abs(net.b[i] - cb);
        const std::int32_t bias_d = d - ((kInitFreq - net.freq[i]) >> kBiasTermShift);
        best_key = std::min(best_key, d * kNetSize + i);
        best_bias_key = std::min(best_bias_key, bias_d * kNetSize + i);
        net.freq[i] -= net.freq[i] >> kBetaShift;
    }
    net.freq[best_key & (kNetSize - 1)] += kBeta;
    return best_bias_key & (kNetSize - 1);
}

// `Unit` is a compile-time power of two: the divisions stay cheap.
template <std::int64_t Unit>
void move_towards(Network& net, int i, std::int32_t cr, std::int32_t cg, std::int32_t cb,
                  std::int64_t strength) {
    net.r[i] -= static_cast<std::int32_t>((strength * (net.r[i] - cr)) / Unit);
    net.g[i] -= static_cast<std::int32_t>((strength * (net.g[i] - cg)) / Unit);
    net.b[i] -= static_cast<std::int32_t>((strength * (net.b[i] - cb)) / Unit);
}

// Moves the neighbours within `rad` of neuron i, less the farther they are.
void alter_neighbours(Network& net, int rad, int i, std::int32_t cr, std::int32_t cg,
                      std::int32_t cb) {
    const int lo = std::max(i - rad, -1);
    const int hi = std::min(i + rad, kNetSize);
    int j = i + 1, k = i - 1, m = 1;
    while (j < hi || k > lo) {
        const std::int64_t a = net.radpower[m++];
        if (j < hi) move_towards<kAlphaRadBias>(net, j++, cr, cg, cb, a);
        if (k > lo) move_towards<kAlphaRadBias>(net, k--, cr, cg, cb, a);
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
        const std::int32_t cr = p[0] << kNetBiasShift, cg = p[1] << kNetBiasShift,
                           cb = p[2] << kNetBiasShift;
        const int j = contest(net, cr, cg, cb);
        move_towards<kInitAlpha>(net, j, cr, cg, cb, alpha);
        if (rad != 0) alter_neighbours(net, rad, j, cr, cg, cb);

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
        palette[i] = {to_byte(net.r[i]), to_byte(net.g[i]), to_byte(net.b[i])};
    return palette;
}

}  // namespace corvanth::codec
