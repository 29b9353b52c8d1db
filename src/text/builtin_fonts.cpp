// The font files are assembled into the object with .incbin, so the compiler
// never parses their bytes and this file rebuilds only when a font changes
// (CMake passes the directory as CORVANTH_FONT_DIR and lists the files as
// dependencies of this object).
#include "builtin_fonts.hpp"

#include <array>
#include <mutex>

#ifndef CORVANTH_FONT_DIR
#error "CORVANTH_FONT_DIR must name the fonts/ directory"
#endif

// Each file becomes a hidden symbol pair NAME_start / NAME_end in read-only data.
#define CORVANTH_EMBED_FONT(name, file)                          \
    ".pushsection .rodata.corvanth_fonts, \"a\", @progbits\n"    \
    ".balign 16\n"                                               \
    ".globl " #name "_start\n"                                   \
    ".hidden " #name "_start\n"                                  \
    ".globl " #name "_end\n"                                     \
    ".hidden " #name "_end\n"                                    \
    #name "_start:\n"                                            \
    ".incbin \"" CORVANTH_FONT_DIR "/" file "\"\n"               \
    #name "_end:\n"                                              \
    ".popsection\n"

// Each file becomes a start/end label pair, aligned to 16 bytes in a read-only allocated section,
// so the bytes between the two labels are exactly the file's contents.
asm(CORVANTH_EMBED_FONT(corvanth_liberation_sans_regular, "LiberationSans-Regular.ttf")
    CORVANTH_EMBED_FONT(corvanth_liberation_sans_bold, "LiberationSans-Bold.ttf")
    CORVANTH_EMBED_FONT(corvanth_liberation_sans_italic, "LiberationSans-Italic.ttf")
    CORVANTH_EMBED_FONT(corvanth_liberation_sans_bold_italic, "LiberationSans-BoldItalic.ttf")
    CORVANTH_EMBED_FONT(corvanth_stix_two_math, "STIXTwoMath-Regular.ttf")
    CORVANTH_EMBED_FONT(corvanth_fira_math, "FiraMath-Regular.otf")
    CORVANTH_EMBED_FONT(corvanth_math_symbols, "DejaVuSans-Symbols.ttf"));

// Declares each label pair as hidden extern "C" byte arrays, with the names and visibility the
// assembler block gave them, so C++ can take their addresses.
#define CORVANTH_DECLARE_FONT(name)                                                  \
    extern "C" __attribute__((visibility("hidden"))) const std::uint8_t name##_start[]; \
    extern "C" __attribute__((visibility("hidden"))) const std::uint8_t name##_end[];

CORVANTH_DECLARE_FONT(corvanth_liberation_sans_regular)
CORVANTH_DECLARE_FONT(corvanth_liberation_sans_bold)
CORVANTH_DECLARE_FONT(corvanth_liberation_sans_italic)
CORVANTH_DECLARE_FONT(corvanth_liberation_sans_bold_italic)
CORVANTH_DECLARE_FONT(corvanth_stix_two_math)
CORVANTH_DECLARE_FONT(corvanth_fira_math)
CORVANTH_DECLARE_FONT(corvanth_math_symbols)

namespace corvanth {

namespace {

// A file as a half-open range: end points one past the last byte, so end minus start is the file's
// size.
struct EmbeddedFile {
    const std::uint8_t* start;
    const std::uint8_t* end;
};

#define CORVANTH_FILE(name) EmbeddedFile{name##_start, name##_end}

// In the order of BuiltinFont.
const std::array<EmbeddedFile, kBuiltinFontCount> kEmbeddedFiles = {
    CORVANTH_FILE(corvanth_liberation_sans_regular),
    CORVANTH_FILE(corvanth_liberation_sans_bold),
    CORVANTH_FILE(corvanth_liberation_sans_italic),
    CORVANTH_FILE(corvanth_liberation_sans_bold_italic),
    CORVANTH_FILE(corvanth_stix_two_math),
    CORVANTH_FILE(corvanth_fira_math),
    CORVANTH_FILE(corvanth_math_symbols),
};

// Indexed by style_index, in the same style order as the faces of liberation_sans_face, so both
// functions agree for the same flags.
constexpr std::array<const char*, 4> kLiberationPostscriptNames = {
    "LiberationSans-Regular", "LiberationSans-Bold", "LiberationSans-Italic",
    "LiberationSans-BoldItalic"};

// Regular 0, bold 1, italic 2, bold italic 3; for example, bold and italic give 1 + 2 × 1 = 3.
std::size_t style_index(bool bold, bool italic) { return std::size_t(bold) + 2 * std::size_t(italic); }

}  // namespace

// A view of the embedded bytes themselves, with no copy; font must be one of the kBuiltinFontCount
// values, since it indexes kEmbeddedFiles directly.
std::span<const std::uint8_t> builtin_font_file(BuiltinFont font) {
    const EmbeddedFile& file = kEmbeddedFiles[std::size_t(font)];
    return {file.start, file.end};
}

// Copies a font's embedded bytes into shared storage on the first request for that font, and
// returns the same object on every later call.
const SharedBytes& builtin_font_bytes(BuiltinFont font) {
    // Kept for the life of the process (never destroyed, so threads still
    // running at exit can use them).
    static auto* once = new std::array<std::once_flag, kBuiltinFontCount>();
    static auto* bytes = new std::array<SharedBytes, kBuiltinFontCount>();
    const std::size_t i = std::size_t(font);
    // One once_flag per font: callers asking for the same font wait until its copy is done, while
    // different fonts are filled independently.
    std::call_once((*once)[i], [&] {
        const auto file = builtin_font_file(font);
        (*bytes)[i] = share(Bytes(file.begin(), file.end()));
    });
    return (*bytes)[i];
}

// Face index 0 within the font's shared bytes.
FontData builtin_font(BuiltinFont font) { return FontData{builtin_font_bytes(font), 0}; }

FontData fira_math_font() { return builtin_font(BuiltinFont::FiraMath); }
FontData stix_math_font() { return builtin_font(BuiltinFont::StixTwoMath); }
FontData math_symbol_font() { return builtin_font(BuiltinFont::MathSymbols); }

// Picks one of the four Liberation Sans faces from the bold and italic flags, in the order
// style_index gives.
BuiltinFont liberation_sans_face(bool bold, bool italic) {
    constexpr std::array<BuiltinFont, 4> faces = {
        BuiltinFont::LiberationSansRegular, BuiltinFont::LiberationSansBold,
        BuiltinFont::LiberationSansItalic, BuiltinFont::LiberationSansBoldItalic};
    return faces[style_index(bold, italic)];
}

// The PostScript name of the face that liberation_sans_face returns for the same flags.
const char* liberation_sans_postscript_name(bool bold, bool italic) {
    return kLiberationPostscriptNames[style_index(bold, italic)];
}

}  // namespace corvanth
