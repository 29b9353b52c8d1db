// The colour-space conversions, one Python function per direction.
#include "binding.hpp"
#include "color_results.hpp"
#include "colorspace.hpp"

namespace corvanth::py {

namespace {

// The conversion for the floats-to-bytes direction, which reads three values into a Triple.
constexpr auto to_triple = to_float_tuple<3>;

// f(bytes) -> floats, and f(floats) -> bytes: the two shapes of every conversion.
template <Triple (*Convert)(Rgb8)>
PyObject* from_bytes(Arguments& in) {
    // Zero-initialised, though in.rgb leaves it that way only when the argument is omitted.
    Rgb8 rgb{};
    if (!in.rgb(0, rgb)) return nullptr;
    // The byte triple goes through Convert and comes back as a new tuple of three Python floats.
    return float_triple(Convert(rgb));
}

template <Rgb8 (*Convert)(const Triple&)>
PyObject* to_bytes_of(Arguments& in) {
    Triple values{};
    // Arguments has no shortcut for a float triple, so get is called with to_triple directly; a
    // failure still names the parameter.
    if (!in.get(0, values, to_triple)) return nullptr;
    return rgb_tuple(Convert(values));
}

// Each docstring opens with the text signature, which signature<Doc>() parses once; its parameter
// names are the keywords the function accepts.
constexpr char kSrgbToLinearDoc[] =
    "srgb_to_linear(rgb)\n--\n\n"
    "Linear-light (r, g, b) floats in [0, 1] of an (r, g, b) sRGB byte tuple.";
constexpr char kLinearToSrgbDoc[] =
    "linear_to_srgb(rgb)\n--\n\n"
    "The (r, g, b) sRGB bytes of linear-light floats, each channel clipped to [0, 1].";
constexpr char kSrgbToXyzDoc[] =
    "srgb_to_xyz(rgb)\n--\n\n"
    "CIE XYZ (D65, Y in [0, 1]) of sRGB bytes, clamped to the white's box.";
constexpr char kXyzToSrgbDoc[] =
    "xyz_to_srgb(xyz)\n--\n\n"
    "The sRGB bytes of CIE XYZ (D65, Y = 1 for white), each channel clipped.";
constexpr char kSrgbToLabDoc[] =
    "srgb_to_lab(rgb)\n--\n\n"
    "CIELAB (D65) of sRGB bytes: L* in [0, 100], a* and b* in [-128, 127].";
constexpr char kLabToSrgbDoc[] =
    "lab_to_srgb(lab)\n--\n\n"
    "The sRGB bytes of a CIELAB (D65) colour, each channel clipped.";
constexpr char kSrgbToOklabDoc[] =
    "srgb_to_oklab(rgb)\n--\n\n"
    "Oklab (L, a, b) of sRGB bytes, L clamped to [0, 1].";
constexpr char kOklabToSrgbDoc[] =
    "oklab_to_srgb(lab)\n--\n\n"
    "The sRGB bytes of an Oklab colour, each channel clipped.";
constexpr char kSrgbToOklchDoc[] =
    "srgb_to_oklch(rgb)\n--\n\n"
    "Oklch (L, chroma, hue in degrees [0, 360)) of sRGB bytes.";
constexpr char kOklchToSrgbDoc[] =
    "oklch_to_srgb(lch)\n--\n\n"
    "The sRGB bytes of an Oklch colour (hue in degrees), each channel clipped.";
constexpr char kSrgbToCam16UcsDoc[] =
    "srgb_to_cam16ucs(rgb)\n--\n\n"
    "CAM16-UCS (J', M', hue in degrees) of sRGB bytes under fixed average viewing "
    "conditions (D65, L_A = 40, Y_b = 20).";
constexpr char kCam16UcsToSrgbDoc[] =
    "cam16ucs_to_srgb(ucs)\n--\n\n"
    "The sRGB bytes of a CAM16-UCS colour (J', M', hue in degrees), each channel clipped.";
// Unlike the others, this function takes two colours and returns one float, so it has its own body
// below.
constexpr char kCam16UcsDistanceDoc[] =
    "cam16ucs_distance(a, b)\n--\n\n"
    "Euclidean distance in CAM16-UCS between two (r, g, b) sRGB byte tuples.";

PyObject* cam16ucs_distance_function(Arguments& in) {
    Rgb8 a{}, b{};
    if (!in.rgb(0, a) || !in.rgb(1, b)) return nullptr;
    return PyFloat_FromDouble(cam16ucs_distance(a, b));
}

// The same registration helper as in color_functions.cpp, with the docstring also supplying the
// signature.
template <const char* Doc, PyObject* (*Body)(Arguments&)>
void add(std::vector<PyMethodDef>& table, const char* name) {
    table.push_back(method_def(name, module_function<Doc, Body>, Doc));
}

}  // namespace

PyObject* rgb_tuple(const Rgb8& rgb) {
    // Each channel byte becomes a Python int, and steal_into_tuple takes over the three new
    // references.
    return steal_into_tuple(
        {PyLong_FromLong(rgb[0]), PyLong_FromLong(rgb[1]), PyLong_FromLong(rgb[2])});
}

PyObject* float_triple(const Triple& values) {
    // Works like rgb_tuple but with floats, for the bytes-to-floats direction.
    return steal_into_tuple({PyFloat_FromDouble(values[0]), PyFloat_FromDouble(values[1]),
                             PyFloat_FromDouble(values[2])});
}

void add_color_space_functions(std::vector<PyMethodDef>& table) {
    // Each conversion is registered by wrapping its native function in from_bytes or to_bytes_of,
    // so the wrapper must match the function's direction: Rgb8 to Triple, or Triple to Rgb8.
    add<kSrgbToLinearDoc, from_bytes<srgb_to_linear>>(table, "srgb_to_linear");
    add<kLinearToSrgbDoc, to_bytes_of<linear_to_srgb>>(table, "linear_to_srgb");
    add<kSrgbToXyzDoc, from_bytes<srgb_to_xyz>>(table, "srgb_to_xyz");
    add<kXyzToSrgbDoc, to_bytes_of<xyz_to_srgb>>(table, "xyz_to_srgb");
    add<kSrgbToLabDoc, from_bytes<srgb_to_lab>>(table, "srgb_to_lab");
    add<kLabToSrgbDoc, to_bytes_of<lab_to_srgb>>(table, "lab_to_srgb");
    add<kSrgbToOklabDoc, from_bytes<srgb_to_oklab>>(table, "srgb_to_oklab");
    add<kOklabToSrgbDoc, to_bytes_of<oklab_to_srgb>>(table, "oklab_to_srgb");
    add<kSrgbToOklchDoc, from_bytes<srgb_to_oklch>>(table, "srgb_to_oklch");
    add<kOklchToSrgbDoc, to_bytes_of<oklch_to_srgb>>(table, "oklch_to_srgb");
    add<kSrgbToCam16UcsDoc, from_bytes<srgb_to_cam16ucs>>(table, "srgb_to_cam16ucs");
    add<kCam16UcsToSrgbDoc, to_bytes_of<cam16ucs_to_srgb>>(table, "cam16ucs_to_srgb");
    add<kCam16UcsDistanceDoc, cam16ucs_distance_function>(table, "cam16ucs_distance");
}

}  // namespace corvanth::py
