// The registry's locks and the process-wide caches under real concurrent use
// (Python's tests run under a global lock on most interpreters; these do not).
// Meant to be run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "builtin_fonts.hpp"
#include "font_registry.hpp"
#include "shaping.hpp"
#include "text_calls.hpp"
#include "vmetrics.hpp"

namespace corvanth {
namespace {

TEST(TextThreads, ConcurrentResolutionSettingsShapingAndMetrics) {
    // A configuration with no font directory: only the built-in faces.
    const std::string conf = "/tmp/corvanth-native-threads-fonts.conf";
    std::ofstream(conf) << "<fontconfig><dir>/nonexistent-corvanth-fonts</dir></fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 50; ++i) {
                if (t == 0 && i % 10 == 0) set_sans_serif(i % 20 ? std::vector<std::string>{"Nope"}
                                                                  : std::vector<std::string>{});
                if (t == 1 && i % 10 == 0) (void)set_mathtext_fontset(i % 20 ? "stix" : "sans");
                const ResolvedFace face = resolve_body(i % 2, t % 2);
                if (face.family != "Liberation Sans") ++failures;
                const auto faces = body_faces();
                const MathFontSet set = math_fonts(faces, "body-bold");
                if (set.fallbacks.empty() || !set.bold) ++failures;
                // One set throughout, however the flag changes meanwhile.
                const FontData own_face = set.stix ? stix_math_font() : fira_math_font();
                if (set.math_face.identity() != own_face.identity()) ++failures;
                if (set.stix == set.secondary_math_font.has_value()) ++failures;
                const TextNode node = build_text_node(0, 0, "ab\u2312\u05D0", 10, Color{}, "body");
                if (node.runs.empty()) ++failures;
                if (!(measure_text("Hello", 10, "math") > 0)) ++failures;
                if (!(text_vmetrics(10, "italic").ascent > 0)) ++failures;
                (void)get_sans_serif();
                (void)get_mathtext_fontset();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    set_sans_serif({});
    (void)set_mathtext_fontset("sans");
}

}  // namespace
}  // namespace corvanth
