// ScaleFn: the axis scale shared by the data-to-device fast paths and the
// colour norms. Parsing a name never fails: anything unknown is linear.
#pragma once

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace corvanth {

struct ScaleFn {
    enum class Kind { Linear, Log, SymLog, Logit };

    Kind kind = Kind::Linear;
    double threshold = 1.0;  // SymLog only: finite and above 0

    // "log", "logit", "symlog" and "symlog:{threshold}" (exact, case-sensitive);
    // every other name is linear. A threshold that does not parse, or is not
    // finite and above 0, is 1.0.
    static ScaleFn parse(std::string_view name);

    double operator()(double v) const;
};

// The linear segment of symlog is scaled by 1 / (1 - 1/10); the logarithm is
// the natural one divided by ln 10, written out so every user agrees bit for bit.
constexpr double kSymLogLinearScale = 1.1111111111111112;
constexpr double kLn10 = 2.302585092994046;

inline double scale_linear(double v) { return v; }

inline double scale_log(double v) { return v > 0.0 ? std::log10(v) : NAN; }

inline double scale_logit(double v) {
    return (v > 0.0 && v < 1.0) ? std::log10(v / (1.0 - v)) : NAN;
}

inline double scale_symlog(double v, double threshold) {
    if (std::isnan(v)) return v;
    const double magnitude = std::fabs(v);
    if (magnitude <= threshold) return v * kSymLogLinearScale;
    const double sign = v < 0.0 ? -1.0 : 1.0;
    return sign * threshold * (std::log(magnitude / threshold) / kLn10 + kSymLogLinearScale);
}

inline double ScaleFn::operator()(double v) const {
    switch (kind) {
        case Kind::Log: return scale_log(v);
        case Kind::SymLog: return scale_symlog(v, threshold);
        case Kind::Logit: return scale_logit(v);
        case Kind::Linear: break;
    }
    return scale_linear(v);
}

namespace detail {

// The usual decimal float syntax of the whole text: an optional sign,
// digits with an optional point and exponent, or the words for infinity and
// NaN. Returns false when any of the text is left over.
inline bool parse_decimal(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
    }
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Out of range means a magnitude beyond double or below its smallest
    // subnormal: neither is a usable threshold, so it counts as unparsed.
    if (error != std::errc() || end != last) return false;
    out = value;
    return true;
}

}  // namespace detail

inline ScaleFn ScaleFn::parse(std::string_view name) {
    if (name == "log") return {Kind::Log, 1.0};
    if (name == "logit") return {Kind::Logit, 1.0};
    if (name == "symlog") return {Kind::SymLog, 1.0};
    constexpr std::string_view kSymLogPrefix = "symlog:";
    if (name.substr(0, kSymLogPrefix.size()) == kSymLogPrefix) {
        double threshold = 1.0;
        double parsed = 0.0;
        if (detail::parse_decimal(name.substr(kSymLogPrefix.size()), parsed) &&
            std::isfinite(parsed) && parsed > 0.0)
            threshold = parsed;
        return {Kind::SymLog, threshold};
    }
    return {Kind::Linear, 1.0};
}

}  // namespace corvanth
