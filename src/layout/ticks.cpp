#include "ticks.hpp"

#include <cmath>
#include <limits>

#include "fixed_point.hpp"

namespace corvanth {

namespace {

// k1 - k0 as an integer: saturated at the int64 limits, NaN giving 0.
std::int64_t saturated_difference(double k1, double k0) {
    const double d = k1 - k0;
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// Rounds to 12 significant digits so that 3 x 0.1 comes out as 0.3; a zero
// of either sign becomes +0.
double round_to_12_digits(double v) {
    if (v != 0 && std::isfinite(v)) {
        const double q = std::pow(10.0, 11 - std::floor(std::log10(std::fabs(v))));
        if (std::isfinite(q) && q != 0) v = std::round(v * q) / q;
    }
    return v == 0 ? 0.0 : v;
}

Result<std::vector<double>> tick_values(double vmin, double vmax, double n) {
    const bool ordered = vmin <= vmax;
    const double lo = ordered ? vmin : vmax;
    const double hi = ordered ? vmax : vmin;
    if (!std::isfinite(lo) || !std::isfinite(hi) || vmin == vmax) return std::vector<double>{lo};

    const double span = hi - lo;
    const double t = span != 0 && std::isfinite(span) ? nice_step(std::fabs(span), n) : 1.0;
    const double e = t * 1e-9;
    const double k0 = std::ceil((lo - e) / t);
    const double k1 = std::floor((hi + e) / t);
    const std::int64_t intervals = saturated_difference(k1, k0);
    if (intervals < 0) return std::vector<double>{lo, hi};

    const double count = double(intervals) + 1;
    if (count * kBytesPerTick > kTickByteLimit) {
        return make_error("nice_ticks would allocate " + format_fixed(count, 0) + " ticks (" +
                          format_fixed(count * kBytesPerTick / 1e9, 1) +
                          " GB, limit 4 GB); reduce max_ticks or the interval");
    }
    std::vector<double> values;
    values.reserve(std::size_t(count));
    // Counting with an integer ends the loop even where k0 is so large that
    // adding 1 no longer changes it.
    for (std::int64_t i = 0; i <= intervals; ++i) {
        const double k = k0 + double(i);
        if (!(k <= k1 + 0.5)) break;  // also ends at once when k0 is NaN (a zero step)
        values.push_back(round_to_12_digits(t * k));
    }
    return values;
}

// Digits after the point: the fewest (0 to 17) that show the label step u exactly.
int label_decimals(double u) {
    if (!std::isnormal(u)) return 0;
    for (int d = 0; d <= 17; ++d) {
        const double p = std::fabs(u) * std::pow(10.0, d);
        if (p >= 0.999999999 && std::fabs(p - std::round(p)) < p * 1e-6) return d;
    }
    return 17;
}

std::string tick_label(double value, int decimals) {
    std::string text = format_fixed(value == 0 ? 0.0 : value, decimals);
    // A negative value that rounds to zero ("-0.00") is shown without its sign.
    if (text.size() > 1 && text[0] == '-' && text[1] == '0' &&
        text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

}  // namespace

double nice_step(double span, double n) {
    const double base = std::pow(10.0, std::floor(std::log10(span / n)));
    const double limit = (n - 1) + 1e-9;
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
        const double step = factor * base;
        if (span / step <= limit) return step;
    }
    return 10 * base;
}

Result<std::vector<Tick>> nice_ticks(double vmin, double vmax, std::uint32_t max_ticks) {
    const double n = max_ticks >= 2 ? double(max_ticks) : 2.0;
    auto values = tick_values(vmin, vmax, n);
    if (!values) return make_error(values.error());

    // The labels follow the step of the arguments' own span, a NaN argument
    // giving span 0.
    const double args_span =
        std::isnan(vmin) || std::isnan(vmax) ? 0.0 : std::fabs(vmax - vmin);
    const double u = std::isnormal(args_span) ? nice_step(args_span, n) : 1.0;
    const int decimals = label_decimals(u);

    std::vector<Tick> ticks;
    ticks.reserve(values->size());
    for (double v : *values) ticks.push_back(Tick{v, tick_label(v, decimals)});
    return ticks;
}

}  // namespace corvanth
