// Exports a scene to PNG, SVG and PDF and checks each document. Pages whose
// raster would take more than a few hundred thousand pixels are left to the vector
// writers, unless they are so large that the raster size guard must refuse
// them: the fuzzer's memory budget is far below what the guard allows.
#pragma once

#include "export_pdf.hpp"
#include "scene.hpp"

namespace corvanth::fuzz {

void export_checked(const Scene& scene, double dpi, const pdf::PdfOptions& pdf_options);

}  // namespace corvanth::fuzz
