// Text: any bytes as UTF-8 (invalid sequences, direction controls,
// combining marks, every script) shaped across the fallback faces, laid out
// bidirectionally, measured, and drawn into PNG, SVG and PDF.
#include <cstddef>
#include <cstdint>

#include "export_checked.hpp"
#include "font_setup.hpp"
#include "fuzz_input.hpp"
#include "text_calls.hpp"

using namespace corvanth;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::use_fuzz_fonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    static constexpr const char* kFonts[] = {"body", "body-bold", "body-italic",
                                             "body-bolditalic", "math", "Bold Oblique"};
    static constexpr float kSizes[] = {12.0f, 9.0f, 40.0f, 0.0f, -5.0f, 1e-3f, 3000.0f};
    const std::uint8_t mode = in.byte();
    const char* font = kFonts[mode % std::size(kFonts)];
    const float text_size = (mode >> 4) < 12 ? 12.0f : kSizes[(mode >> 4) % std::size(kSizes)];
    const std::string text = in.rest();

    (void)measure_text(text, text_size, font);
    (void)undrawable_characters(text, font);
    (void)text_vmetrics(text_size, font);
    Scene scene;
    scene.width = 360;
    scene.height = 80;
    push_node(scene, build_text_node(6, 50, text, text_size, Color{0, 0, 0, 255}, font));
    // The same text again, half transparent: the writers' opacity paths.
    push_node(scene, build_text_node(6, 70, text, text_size * 0.5f, Color{200, 0, 0, 128}, font));
    pdf::PdfOptions options;
    options.tagged = (mode & 8) != 0;
    options.title = text;
    fuzz::export_checked(scene, 72.0, options);
    return 0;
}
