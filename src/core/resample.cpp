// Box-filter resampling of ImageData. Plain images average premultiplied
// colour; colormapped images average their data and colour it again.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "image.hpp"
#include "lut.hpp"
#include "nan_minmax.hpp"

namespace corvanth {

AxisTaps box_filter(std::uint32_t source_len, std::uint32_t dest_len) {
    AxisTaps out;
    out.offsets.reserve(std::size_t(dest_len) + 1);
    out.offsets.push_back(0);
    if (source_len == 0) {  // nothing to sample: every destination gets no taps
        out.offsets.resize(std::size_t(dest_len) + 1, 0);
        return out;
    }
    const double scale = double(source_len) / double(dest_len);
    std::vector<AxisTaps::Tap> kept;
    for (std::uint32_t j = 0; j < dest_len; ++j) {
        const double e = scale * j;
        const double g = e + scale;
        const std::uint32_t first =
            static_cast<std::uint32_t>(std::min<double>(source_len - 1, std::floor(e)));
        std::uint32_t end = static_cast<std::uint32_t>(std::min<double>(source_len, std::ceil(g)));
        if (end <= first) end = first + 1;

        kept.clear();
        double sum = 0.0;
        for (std::uint32_t k = first; k < end; ++k) {
            double overlap = nan_tolerant_min(g, k + 1.0) - nan_tolerant_max(e, double(k));
            if (overlap > 0) {
                kept.push_back({k, static_cast<float>(overlap)});
                sum += overlap;
            }
        }
        if (sum > 0) {
            const float inverse = static_cast<float>(1.0 / sum);
            for (auto& tap : kept) out.taps.push_back({tap.index, tap.weight * inverse});
        } else {
            out.taps.push_back({first, 1.0f});
        }
        out.offsets.push_back(static_cast<std::uint32_t>(out.taps.size()));
    }
    return out;
}

ImageData ImageData::with_field(SharedFloats values, SharedBytes lut) const {
    ImageData copy = *this;
    copy.field = ImageField{std::move(values), std::move(lut)};
    return copy;
}

namespace {

// Applies one axis of taps to rows of `channels` interleaved floats:
// `along_rows` filters within each row (width changes), otherwise across
// rows (height changes).
std::vector<float> filter_pass(const std::vector<float>& src, std::size_t rows, std::size_t cols,
                               std::size_t channels, const AxisTaps& taps, bool along_rows) {
    const std::size_t dest = taps.offsets.size() - 1;
    const std::size_t out_rows = along_rows ? rows : dest;
    const std::size_t out_cols = along_rows ? dest : cols;
    std::vector<float> out(out_rows * out_cols * channels, 0.0f);
    for (std::size_t r = 0; r < out_rows; ++r) {
        for (std::size_t c = 0; c < out_cols; ++c) {
            const std::size_t j = along_rows ? c : r;
            float* o = &out[(r * out_cols + c) * channels];
            for (std::uint32_t t = taps.offsets[j]; t < taps.offsets[j + 1]; ++t) {
                const auto& tap = taps.taps[t];
                const std::size_t sr = along_rows ? r : tap.index;
                const std::size_t sc = along_rows ? tap.index : c;
                const float* s = &src[(sr * cols + sc) * channels];
                for (std::size_t ch = 0; ch < channels; ++ch) o[ch] += tap.weight * s[ch];
            }
        }
    }
    return out;
}

// The horizontal pass and then the vertical one, two channels per sample,
// without holding the whole intermediate image: each filtered source row is
// added into the destination rows that take it, source rows in ascending
// order, which is the order of every destination row's taps. So each sum is
// formed by the same additions in the same order as a pass over a stored
// intermediate, while the memory is one row instead of h rows of W samples
// (gigabytes for a tall field stretched wide).
std::vector<float> filter_rows_then_columns(const std::vector<float>& src, std::size_t rows,
                                            std::size_t cols, const AxisTaps& tx,
                                            const AxisTaps& ty) {
    constexpr std::size_t kChannels = 2;
    const std::size_t W = tx.offsets.size() - 1, H = ty.offsets.size() - 1;
    // The vertical taps regrouped by source row: (destination row, weight).
    std::vector<std::uint32_t> first(rows + 1, 0);
    for (const AxisTaps::Tap& tap : ty.taps) ++first[tap.index + 1];
    for (std::size_t k = 0; k < rows; ++k) first[k + 1] += first[k];
    std::vector<AxisTaps::Tap> takers(ty.taps.size());
    std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
    for (std::uint32_t j = 0; j < H; ++j)
        for (std::uint32_t t = ty.offsets[j]; t < ty.offsets[j + 1]; ++t)
            takers[fill[ty.taps[t].index]++] = {j, ty.taps[t].weight};

    std::vector<float> out(H * W * kChannels, 0.0f);
    std::vector<float> row(W * kChannels);
    for (std::size_t k = 0; k < rows; ++k) {
        if (first[k] == first[k + 1]) continue;  // no destination row takes it
        std::fill(row.begin(), row.end(), 0.0f);
        const float* s_row = &src[k * cols * kChannels];
        for (std::size_t c = 0; c < W; ++c) {
            float* o = &row[c * kChannels];
            for (std::uint32_t t = tx.offsets[c]; t < tx.offsets[c + 1]; ++t) {
                const AxisTaps::Tap& tap = tx.taps[t];
                const float* s = &s_row[std::size_t(tap.index) * kChannels];
                for (std::size_t ch = 0; ch < kChannels; ++ch) o[ch] += tap.weight * s[ch];
            }
        }
        for (std::uint32_t t = first[k]; t < first[k + 1]; ++t) {
            float* o = &out[std::size_t(takers[t].index) * W * kChannels];
            const float weight = takers[t].weight;
            for (std::size_t i = 0; i < W * kChannels; ++i) o[i] += weight * row[i];
        }
    }
    return out;
}

std::uint8_t clamp_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

ImageData resample_colormapped(const ImageData& src, std::uint32_t W, std::uint32_t H) {
    const AxisTaps tx = box_filter(src.width, W);
    const AxisTaps ty = box_filter(src.height, H);
    const Floats& values = *src.field->values;
    const Bytes& lut = *src.field->lut;

    // Two channels per sample: value sum and valid cover.
    std::vector<float> samples(values.size() * 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool finite = std::isfinite(values[i]);
        samples[2 * i] = finite ? values[i] : 0.0f;
        samples[2 * i + 1] = finite ? 1.0f : 0.0f;
    }
    const std::vector<float> both = filter_rows_then_columns(samples, src.height, src.width, tx, ty);

    const std::size_t count = std::size_t(W) * H;
    Bytes rgba(count * 4, 0);
    Floats field(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float sum = both[2 * i];
        const float cover = both[2 * i + 1];
        if (!(cover > 0.0f)) {
            field[i] = std::nanf("");
            continue;  // transparent black
        }
        const float t = std::clamp(sum / cover, 0.0f, 1.0f);
        field[i] = t;
        const std::uint8_t* entry = &lut[lut_index(t) * 4];
        rgba[4 * i] = entry[0];
        rgba[4 * i + 1] = entry[1];
        rgba[4 * i + 2] = entry[2];
        rgba[4 * i + 3] = clamp_byte(entry[3] * cover + 0.5f);
    }
    ImageData out;
    out.rgba = share(std::move(rgba));
    out.width = W;
    out.height = H;
    out.field = ImageField{share(std::move(field)), share(Bytes(lut))};
    return out;
}

ImageData resample_rgba(const ImageData& src, std::uint32_t W, std::uint32_t H) {
    const std::uint32_t w = src.width, h = src.height;
    const AxisTaps tx = box_filter(w, W);
    const AxisTaps ty = box_filter(h, H);
    const Bytes& bytes = *src.rgba;

    const float inv255 = 1.0f / 255.0f;
    std::vector<float> premultiplied(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        const float alpha = bytes[4 * i + 3];
        const float k = alpha * inv255;
        premultiplied[4 * i] = k * bytes[4 * i];
        premultiplied[4 * i + 1] = k * bytes[4 * i + 1];
        premultiplied[4 * i + 2] = k * bytes[4 * i + 2];
        premultiplied[4 * i + 3] = alpha;
    }
    // The smaller intermediate image goes first.
    std::vector<float> sums;
    if (std::uint64_t(H) * w < std::uint64_t(h) * W) {
        auto vertical = filter_pass(premultiplied, h, w, 4, ty, false);
        sums = filter_pass(vertical, H, w, 4, tx, true);
    } else {
        auto horizontal = filter_pass(premultiplied, h, w, 4, tx, true);
        sums = filter_pass(horizontal, h, W, 4, ty, false);
    }

    const std::size_t count = std::size_t(W) * H;
    Bytes rgba(count * 4, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const float A = sums[4 * i + 3];
        if (!(A > 0.0f)) continue;  // transparent black
        const float f = 255.0f / A;
        for (int ch = 0; ch < 3; ++ch) rgba[4 * i + ch] = clamp_byte(sums[4 * i + ch] * f + 0.5f);
        rgba[4 * i + 3] = clamp_byte(A + 0.5f);
    }
    ImageData out;
    out.rgba = share(std::move(rgba));
    out.width = W;
    out.height = H;
    return out;
}

}  // namespace

ImageData ImageData::resampled_to(std::uint32_t W, std::uint32_t H) const {
    // The filters hold the source and the target as floats, four per pixel
    // (two for a field); sizes whose float counts do not fit are left alone.
    const bool sizes_usable = width >= 1 && height >= 1 && W >= 1 && H >= 1 &&
                              checked_mul(W, H, 4u, sizeof(float)) &&
                              checked_mul(width, height, 4u, sizeof(float));
    const std::optional<std::size_t> pixels = checked_mul(width, height);
    if (sizes_usable && field && field->values && field->lut &&
        pixels && field->values->size() == *pixels && field->lut->size() == kLutBytes) {
        return resample_colormapped(*this, W, H);
    }
    if (sizes_usable && has_pixels()) return resample_rgba(*this, W, H);
    // Nothing to filter: the source stays as it is, at its own size, rather
    // than mislabelling its bytes with a size they do not have.
    ImageData out = *this;
    out.field.reset();
    return out;
}

}  // namespace corvanth
