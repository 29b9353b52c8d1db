// Scene to a one-page PDF document: vector paths, text in embedded subset
// fonts, images with alpha, markers as one placed form, groups as
// transforms, clips and transparency groups; optionally tagged.
#pragma once

#include <optional>
#include <string>

#include "bytes.hpp"
#include "result.hpp"
#include "scene.hpp"

namespace corvanth::pdf {

struct PdfOptions {
    bool tagged = false;
    std::optional<std::string> title;  // tagged documents only
    std::optional<std::string> alt;     // tagged documents only; "figure" when absent
    double dpi = 200.0;                 // of embedded images; 200 when not finite and above 0
};

// Fails with "figure size must be positive, got {width} x {height} pt", or
// "PDF serialization failed: {error}". A font the text layer could open but
// the writer cannot read is a broken invariant and throws.
Result<Bytes> scene_to_pdf(const Scene& scene, const PdfOptions& options);

}  // namespace corvanth::pdf
