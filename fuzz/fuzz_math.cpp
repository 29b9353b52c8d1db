// Math labels: measured, laid out and drawn into PNG, SVG and PDF, in both
// math font sets, at ordinary and degenerate sizes.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "entry.hpp"
#include "export_checked.hpp"
#include "font_registry.hpp"
#include "font_setup.hpp"
#include "fuzz_input.hpp"

using namespace corvanth;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::use_fuzz_fonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    static constexpr const char* kFonts[] = {"body", "body-bold", "body-italic",
                                             "body-bolditalic", "math", "oblique"};
    static constexpr float kSizes[] = {12.0f, 10.0f, 30.0f, 0.0f, -8.0f, 1e-6f, 4000.0f,
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity()};
    const std::uint8_t mode = in.byte();
    (void)set_mathtext_fontset(mode & 1 ? "stix" : "sans");
    const char* font = kFonts[(mode >> 1) % std::size(kFonts)];
    // Ordinary sizes four times in five: degenerate ones find little more.
    const float text_size = (mode >> 4) < 13 ? 12.0f : kSizes[(mode >> 4) % std::size(kSizes)];
    const std::string label = in.rest();

    (void)math::measure_math(label, text_size, font);
    (void)math::unknown_commands(math::call_fonts(font), label, text_size);
    Scene scene;
    scene.width = 320;
    scene.height = 120;
    math::add_math(scene, 8, 70, label, text_size, Color{20, 40, 60, 255}, font);
    pdf::PdfOptions options;
    options.tagged = (mode & 2) != 0;
    options.alt = label;
    fuzz::export_checked(scene, 72.0, options);
    return 0;
}
