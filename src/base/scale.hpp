// Axis scales: the function a data value passes through before the affine
// data-to-device step. The same formulas serve as colour norms.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include "log10.hpp"

namespace corvanth {

inline constexpr double kScaleNaN = std::numeric_limits<double>::quiet_NaN();

inline double scale_linear(double v) { return v; }

// log10 of the values in (0, +inf]; NaN for everything else. Our own
// logarithm (log10.hpp), so that loops over many values vectorise and every
// caller gets the same bits.
inline double scale_log(double v) { return log10_positive(v); }

// log10(v / (1 - v)) inside (0, 1); NaN outside. The quotient is formed for
// every v and the result chosen afterwards, which keeps a loop of these
// free of branches.
inline double scale_logit(double v) {
    const double odds = v / (1.0 - v);
    const double nan_outside = (v > 0.0) & (v < 1.0) ? 0.0 : kScaleNaN;
    return log10_positive(odds) + nan_outside;
}

// Symmetric log, base 10, linear within [-t, t]; the linear segment is scaled
// by 1 / (1 - 1/10) so that the two pieces meet.
inline double scale_symlog(double v, double t) {
    constexpr double kLinearFactor = 1.1111111111111112;  // 10 / 9
    constexpr double kLn10 = 2.302585092994046;
    if (std::isnan(v)) return v;
    const double magnitude = std::fabs(v);
    if (magnitude <= t) return v * kLinearFactor;
    const double sign = v < 0.0 ? -1.0 : 1.0;
    return sign * t * (std::log(magnitude / t) / kLn10 + kLinearFactor);
}

struct ScaleFn {
    enum class Kind : std::uint8_t { Linear, Log, SymLog, Logit };

    Kind kind = Kind::Linear;
    double threshold = 1.0;  // SymLog only: finite and above 0

    // Never fails: "linear", "log", "logit", "symlog" and "symlog:<t>" are
    // recognised exactly (case-sensitive); every other name is Linear. A
    // threshold that does not parse, or is not finite and above 0, is 1.0.
    static ScaleFn parse(std::string_view name);

    double operator()(double v) const {
        switch (kind) {
            case Kind::Log: return scale_log(v);
            case Kind::SymLog: return scale_symlog(v, threshold);
            case Kind::Logit: return scale_logit(v);
            case Kind::Linear: break;
        }
        return v;
    }

    // Calls f with a small function object for this scale's kind, so that a
    // loop over millions of values is compiled once per kind without a
    // branch on the kind per value.
    template <typename F>
    decltype(auto) visit(F&& f) const;
};

struct LinearScale {
    double operator()(double v) const { return v; }
};
struct LogScale {
    double operator()(double v) const { return scale_log(v); }
};
struct SymLogScale {
    double threshold;
    double operator()(double v) const { return scale_symlog(v, threshold); }
};
struct LogitScale {
    double operator()(double v) const { return scale_logit(v); }
};

template <typename F>
decltype(auto) ScaleFn::visit(F&& f) const {
    switch (kind) {
        case Kind::Log: return f(LogScale{});
        case Kind::SymLog: return f(SymLogScale{threshold});
        case Kind::Logit: return f(LogitScale{});
        case Kind::Linear: break;
    }
    return f(LinearScale{});
}

namespace scale_detail {

// The symlog threshold text: a decimal float in the usual syntax (optional
// sign, exponent, "inf", "infinity", "nan"), nothing before or after it.
inline bool parse_threshold(std::string_view text, double& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no leading '+', which the usual syntax allows.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return false;
    }
    if (first == last) return false;
    double value = 0.0;
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last) return false;
    out = value;
    return true;
}

}  // namespace scale_detail

inline ScaleFn ScaleFn::parse(std::string_view name) {
    if (name == "log") return {Kind::Log, 1.0};
    if (name == "logit") return {Kind::Logit, 1.0};
    if (name == "symlog") return {Kind::SymLog, 1.0};
    constexpr std::string_view kSymlogPrefix = "symlog:";
    if (name.starts_with(kSymlogPrefix)) {
        double t = 1.0;
        if (!scale_detail::parse_threshold(name.substr(kSymlogPrefix.size()), t) ||
            !std::isfinite(t) || !(t > 0.0))
            t = 1.0;
        return {Kind::SymLog, t};
    }
    return {Kind::Linear, 1.0};
}

}  // namespace corvanth
