// Scene.to_pdf: shared access, detached from the interpreter for the whole
// render and serialisation; the document comes back as bytes.
#include <optional>
#include <string>

#include "binding.hpp"
#include "export_pdf.hpp"
#include "interpreter.hpp"
#include "registry.hpp"

namespace corvanth::py {

namespace {

// The parameter order here fixes the indices read in to_pdf.
constexpr char kToPdfDoc[] =
    "to_pdf($self, tagged=False, title=None, alt=None, dpi=200.0)\n--\n\n"
    "Return the scene as a one-page PDF document: vector paths, selectable text in embedded "
    "subset fonts, images resampled to dpi (200 when not finite or not positive). tagged "
    "makes the page one Figure with alternate text alt (\"figure\" when None) and writes the "
    "title (when given), producer and language; untagged documents ignore title and alt.";

// Options are read straight into PdfOptions; title and alt stay empty when None or omitted,
// through to_string.
PyObject* to_pdf(Arguments& in, Scene& scene) {
    pdf::PdfOptions options;
    if (!in.boolean(0, options.tagged) || !in.get_optional(1, options.title, to_string) ||
        !in.get_optional(2, options.alt, to_string) || !in.f64(3, options.dpi))
        return nullptr;
    // The render only sees a const reference while the interpreter is released. The shared borrow
    // lets other readers run at the same time.
    const Scene& shared = scene;
    Result<Bytes> document =
        without_interpreter([&] { return pdf::scene_to_pdf(shared, options); },
                            export_items(shared, options.dpi / 72.0));
    // A failed render or serialisation becomes a ValueError carrying the exporter's message.
    if (!document) return raise_value_error(document.error());
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(document->data()),
                                     static_cast<Py_ssize_t>(document->size()));
}

}  // namespace

// Shared access, since exporting does not change the scene.
void add_pdf_methods(std::vector<PyMethodDef>& table) {
    table.push_back(method_def("to_pdf", scene_method<kToPdfDoc, Access::Shared, to_pdf>, kToPdfDoc));
}

}  // namespace corvanth::py
