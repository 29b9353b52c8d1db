// The axis scale names and formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scale.hpp"

namespace corvanth {
namespace {

// threshold is compared only when kind is SymLog.
struct ParseCase {
    std::string name;
    ScaleFn::Kind kind;
    double threshold;
};

class ScaleParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ScaleParse, GivesKindAndThreshold) {
    const ParseCase& c = GetParam();
    const ScaleFn scale = ScaleFn::parse(c.name);
    EXPECT_EQ(scale.kind, c.kind) << c.name;
    // The other kinds do not use the threshold, so their parsed threshold is left unchecked.
    if (c.kind == ScaleFn::Kind::SymLog) {
        EXPECT_EQ(scale.threshold, c.threshold) << c.name;
    }
}

using K = ScaleFn::Kind;
// parse is exact and case-sensitive. There is no trimming, and uppercase or suffixed forms of log,
// logit and symlog fall to Linear, as does the empty name. A symlog threshold accepts a plain
// decimal, an exponent or a leading plus. If the text after the colon is not a finite positive
// decimal, or has spaces, hex or a second colon, the kind stays SymLog and the threshold falls
// back to 1.0.
INSTANTIATE_TEST_SUITE_P(
    Names, ScaleParse,
    ::testing::Values(ParseCase{"linear", K::Linear, 1}, ParseCase{"", K::Linear, 1},
                      ParseCase{"log", K::Log, 1}, ParseCase{"LOG", K::Linear, 1},
                      ParseCase{"Log", K::Linear, 1}, ParseCase{"log ", K::Linear, 1},
                      ParseCase{"logit", K::Logit, 1}, ParseCase{"symlog", K::SymLog, 1.0},
                      ParseCase{"symlog:0.5", K::SymLog, 0.5},
                      ParseCase{"symlog:2.5", K::SymLog, 2.5},
                      ParseCase{"symlog:1e-3", K::SymLog, 0.001},
                      ParseCase{"symlog:+4", K::SymLog, 4.0},
                      ParseCase{"symlog:1E2", K::SymLog, 100.0},
                      ParseCase{"symlog:inf", K::SymLog, 1.0},
                      ParseCase{"symlog:infinity", K::SymLog, 1.0},
                      ParseCase{"symlog:nan", K::SymLog, 1.0},
                      ParseCase{"symlog:1e400", K::SymLog, 1.0},
                      ParseCase{"symlog:abc", K::SymLog, 1.0},
                      ParseCase{"symlog:0", K::SymLog, 1.0},
                      ParseCase{"symlog:-2", K::SymLog, 1.0},
                      ParseCase{"symlog:", K::SymLog, 1.0},
                      ParseCase{"symlog: 2", K::SymLog, 1.0},
                      ParseCase{"symlog:2 ", K::SymLog, 1.0},
                      ParseCase{"symlog:2:3", K::SymLog, 1.0},
                      ParseCase{"symlog:0x10", K::SymLog, 1.0},
                      ParseCase{"SYMLOG:2", K::Linear, 1}, ParseCase{"symlo:2", K::Linear, 1},
                      ParseCase{"symlogx:2", K::Linear, 1}, ParseCase{"log:2", K::Linear, 1},
                      ParseCase{"logit:2", K::Linear, 1}, ParseCase{":symlog", K::Linear, 1}));

TEST(ScaleFormulas, LogIsBaseTenOfPositives) {
    // Zero, negatives and NaN give NaN. Positive infinity stays infinite.
    const ScaleFn log = ScaleFn::parse("log");
    EXPECT_EQ(log(100.0), 2.0);
    EXPECT_EQ(log(0.001), std::log10(0.001));
    EXPECT_TRUE(std::isnan(log(0.0)));
    EXPECT_TRUE(std::isnan(log(-1.0)));
    EXPECT_TRUE(std::isnan(log(NAN)));
    EXPECT_EQ(log(INFINITY), INFINITY);
}

TEST(ScaleFormulas, LogitInsideTheUnitInterval) {
    // The expected values follow log10(v / (1 - v)). For 0.9 that is log10(9). For 0.01 it is
    // log10(1 / 99) = -log10(99). The endpoints 0 and 1, values outside [0, 1], NaN and infinity
    // all give NaN.
    const ScaleFn logit = ScaleFn::parse("logit");
    EXPECT_EQ(logit(0.5), 0.0);
    EXPECT_DOUBLE_EQ(logit(0.9), std::log10(9.0));
    EXPECT_DOUBLE_EQ(logit(0.01), -std::log10(99.0));
    for (double v : {0.0, 1.0, -0.5, 1.5, double(NAN), double(INFINITY)})
        EXPECT_TRUE(std::isnan(logit(v))) << v;
}

TEST(ScaleFormulas, SymlogIsLinearInsideTheThresholdAndLogOutside) {
    // With t = 2, values with |v| <= 2 are scaled by 10/9: 2 gives 20/9 and -1 gives -10/9. For
    // 200, log10(200 / 2) = 2, so the result is 2 * (2 + 10/9). At |v| = t the log term is 0, so
    // the outer piece also gives t * 10/9, and the two pieces meet.
    const ScaleFn symlog = ScaleFn::parse("symlog:2");
    EXPECT_EQ(symlog(0.0), 0.0);
    EXPECT_DOUBLE_EQ(symlog(2.0), 2.0 * 10.0 / 9.0);    // the edge is still linear
    EXPECT_DOUBLE_EQ(symlog(-1.0), -10.0 / 9.0);
    // Outside: sign * t * (log10(|v| / t) + 10/9).
    EXPECT_NEAR(symlog(200.0), 2.0 * (2.0 + 10.0 / 9.0), 1e-12);
    EXPECT_NEAR(symlog(-100.0), -2.0 * (std::log10(50.0) + 10.0 / 9.0), 1e-12);
    // The two pieces meet at the threshold.
    EXPECT_NEAR(symlog(std::nextafter(2.0, 3.0)), symlog(2.0), 1e-12);
    EXPECT_TRUE(std::isnan(symlog(NAN)));
    EXPECT_EQ(symlog(INFINITY), INFINITY);
    EXPECT_EQ(symlog(-INFINITY), -INFINITY);
}

TEST(ScaleFormulas, LinearAndUnknownNamesPassValuesThrough) {
    // An unknown name parses as Linear, the identity.
    for (const char* name : {"linear", "nonsense"}) {
        const ScaleFn scale = ScaleFn::parse(name);
        EXPECT_EQ(scale(-3.25), -3.25);
        EXPECT_TRUE(std::isnan(scale(NAN)));
    }
}

TEST(ScaleFormulas, VisitHandsTheSameFunctionAsTheCall) {
    for (const char* name : {"linear", "log", "logit", "symlog:3"}) {
        const ScaleFn scale = ScaleFn::parse(name);
        for (double v : {-5.0, 0.0, 0.25, 0.75, 3.0, 1000.0}) {
            // visit hands the callback the kind's function. The NaN check is needed because NaN
            // never compares equal to itself.
            const double visited = scale.visit([v](auto f) { return f(v); });
            const double direct = scale(v);
            EXPECT_TRUE(visited == direct || (std::isnan(visited) && std::isnan(direct)))
                << name << " " << v;
        }
    }
}

}  // namespace
}  // namespace corvanth
