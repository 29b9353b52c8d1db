// Module functions of the font registry: the preferred sans-serif families,
// what the body face resolved to, and the math font set.
#include <string>
#include <vector>

#include "binding.hpp"
#include "font_registry.hpp"
#include "registry.hpp"
#include "results.hpp"

namespace corvanth::py {

namespace {

// Each docstring opens with the name(args) line and the "--" separator that CPython reads as the
// text signature, so the signature help() shows comes from here.
constexpr char kSetSansSerifDoc[] =
    "set_sans_serif(families)\n--\n\n"
    "Set the preferred body-font families, in order (a sequence of str); an empty sequence "
    "restores the default. Resolved body faces are looked up again afterwards.";

// Reads argument 0 as a list of strings, converting each element with to_string; when get_list
// fails, nullptr goes back, which CPython takes as a raised error. The list is moved into
// set_sans_serif whole, empty or not.
PyObject* set_sans_serif_function(Arguments& in) {
    std::vector<std::string> families;
    if (!in.get_list(0, families, to_string)) return nullptr;
    set_sans_serif(std::move(families));
    Py_RETURN_NONE;
}

constexpr char kGetSansSerifDoc[] =
    "get_sans_serif()\n--\n\n"
    "The preferred body-font families: the configured list, or the default "
    "[\"Arial\", \"Helvetica\", \"Liberation Sans\"].";

// Converts whatever list get_sans_serif returns, configured or default, into a new Python list of
// str.
PyObject* get_sans_serif_function(Arguments&) { return string_list(get_sans_serif()); }

constexpr char kResolvedFontNameDoc[] =
    "resolved_font_name()\n--\n\n"
    "The family name of the face that serves regular body text.";

// Resolves the upright, non-bold face: the two flags to resolve_body are bold then italic, in the
// order resolved_font_variants passes them.
PyObject* resolved_font_name(Arguments&) { return string_result(resolve_body(false, false).family); }

constexpr char kResolvedFontVariantsDoc[] =
    "resolved_font_variants()\n--\n\n"
    "[(selector, PostScript name)] of the body faces for \"body\", \"body-bold\", "
    "\"body-italic\" and \"body-bolditalic\".";

// Returns four (selector, name) tuples in the fixed order of kVariants; on any allocation failure
// the partly built list is released and nullptr returned.
PyObject* resolved_font_variants(Arguments&) {
    struct Variant {
        const char* selector;
        bool bold, italic;
    };
    constexpr Variant kVariants[] = {{"body", false, false},
                                     {"body-bold", true, false},
                                     {"body-italic", false, true},
                                     {"body-bolditalic", true, true}};
    std::vector<std::string> names;
    // All four faces are resolved before any Python object exists, so the loop below only has to
    // undo Python allocations when one fails.
    for (const Variant& v : kVariants) names.push_back(resolve_body(v.bold, v.italic).postscript_name);
    PyObject* list = PyList_New(4);
    if (list == nullptr) return nullptr;
    // Each step runs only if the one before succeeded; PyTuple_Pack takes its own references, so
    // both locals are released whether or not the tuple was made.
    for (Py_ssize_t i = 0; i < 4; ++i) {
        PyObject* selector = PyUnicode_FromString(kVariants[i].selector);
        PyObject* name = selector ? string_result(names[i]) : nullptr;
        PyObject* pair = name ? PyTuple_Pack(2, selector, name) : nullptr;
        Py_XDECREF(selector);
        Py_XDECREF(name);
        if (pair == nullptr) {
            // Slots not yet filled are still NULL, which list deallocation skips.
            Py_DECREF(list);
            return nullptr;
        }
        // PyList_SET_ITEM steals the tuple's reference, so it is not released here.
        PyList_SET_ITEM(list, i, pair);
    }
    return list;
}

constexpr char kBodyFontBytesDoc[] =
    "body_font_bytes()\n--\n\n"
    "The whole font file (a collection stays whole) of the regular body face.";

// Returns the regular body face's whole file as a new bytes object; PyBytes_FromStringAndSize
// copies the buffer into it.
PyObject* body_font_bytes(Arguments&) {
    const FontData font = resolve_body(false, false).font;
    const Bytes& bytes = *font.data;
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                     Py_ssize_t(bytes.size()));
}

constexpr char kGetMathtextFontsetDoc[] =
    "get_mathtext_fontset()\n--\n\n"
    "The math font set: \"sans\" (Fira Math) or \"stix\" (STIX Two Math).";

PyObject* get_mathtext_fontset_function(Arguments&) { return string_result(get_mathtext_fontset()); }

constexpr char kSetMathtextFontsetDoc[] =
    "set_mathtext_fontset(name)\n--\n\n"
    "Choose the math font set: \"sans\" or \"stix\" (exactly).";

// Argument 0 must be a str; set_mathtext_fontset checks the name, and a failed Status becomes a
// ValueError carrying its message.
PyObject* set_mathtext_fontset_function(Arguments& in) {
    std::string name;
    if (!in.string(0, name)) return nullptr;
    const Status status = set_mathtext_fontset(name);
    if (!status) return raise_value_error(status.error());
    Py_RETURN_NONE;
}

}  // namespace

// Appends the seven module functions to the method table; each passes its docstring array both as
// a template argument of module_function and as the entry's doc.
void add_text_functions(std::vector<PyMethodDef>& table) {
    table.push_back(method_def("set_sans_serif",
                               module_function<kSetSansSerifDoc, set_sans_serif_function>,
                               kSetSansSerifDoc));
    table.push_back(method_def("get_sans_serif",
                               module_function<kGetSansSerifDoc, get_sans_serif_function>,
                               kGetSansSerifDoc));
    table.push_back(method_def("resolved_font_name",
                               module_function<kResolvedFontNameDoc, resolved_font_name>,
                               kResolvedFontNameDoc));
    table.push_back(method_def("resolved_font_variants",
                               module_function<kResolvedFontVariantsDoc, resolved_font_variants>,
                               kResolvedFontVariantsDoc));
    table.push_back(method_def("body_font_bytes",
                               module_function<kBodyFontBytesDoc, body_font_bytes>,
                               kBodyFontBytesDoc));
    table.push_back(method_def(
        "get_mathtext_fontset",
        module_function<kGetMathtextFontsetDoc, get_mathtext_fontset_function>,
        kGetMathtextFontsetDoc));
    table.push_back(method_def(
        "set_mathtext_fontset",
        module_function<kSetMathtextFontsetDoc, set_mathtext_fontset_function>,
        kSetMathtextFontsetDoc));
}

}  // namespace corvanth::py
