/*
 * Keeps the process-wide font choices and hands out faces for each role. Body faces are resolved
 * lazily from the preferred families and kept in a four-slot cache indexed by style. Setting the
 * families empties that cache. The math set is one flag behind its own lock. Callers such as
 * math_fonts read the flag once per call so a set stays consistent. The fallback list is built on
 * first use and then never changes.
 */
#include "font_registry.hpp"

#include <mutex>

#include "builtin_fonts.hpp"
#include "debug_quote.hpp"
#include "font_db.hpp"

namespace corvanth {

namespace {

// Three independent locks. The only nesting is cache lock, then family lock;
// the math lock is never held while another is taken.
struct RegistryState {
    std::mutex family_lock;
    // Kept absent rather than filled with the defaults, so get_sans_serif and preferred_families
    // build the default list fresh on each call.
    std::optional<std::vector<std::string>> families;  // absent: the default list

    std::mutex cache_lock;
    std::array<std::optional<ResolvedFace>, 4> cache;  // by style_slot

    std::mutex math_lock;
    bool stix = false;
};

RegistryState& state() {
    // Never destroyed: threads still running at exit may use it.
    static RegistryState* registry = new RegistryState();
    return *registry;
}

// Bold adds 1 and italic adds 2, so regular is 0, bold 1, italic 2 and bold-italic 3, the same
// order body_faces returns.
std::size_t style_slot(bool bold, bool italic) { return std::size_t(bold) + 2 * std::size_t(italic); }

// Called with the cache lock held (the nesting the locks allow).
std::vector<std::string> preferred_families(RegistryState& s) {
    std::lock_guard family_guard(s.family_lock);
    return s.families ? *s.families : default_sans_serif();
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Matching is case-sensitive substring search. For example, "bold oblique" gives bold and italic,
// while "Bold" gives neither.
FaceStyle style_named_by(std::string_view font) {
    return {contains(font, "bold"), contains(font, "italic") || contains(font, "oblique")};
}

constexpr const char* kFallbackFamilies[] = {
    "DejaVu Sans", "Noto Sans Symbols 2", "Noto Sans Symbols", "Noto Sans Math",
    "Segoe UI Symbol", "Symbola", "FreeSerif", "Noto Sans CJK JP", "Noto Sans",
    "Arial Unicode MS"};

std::vector<FontData> build_fallback_faces() {
    // The math face always comes first, ahead of any host family.
    std::vector<FontData> faces = {math_font()};
    const FontDb& db = font_db();
    for (const char* family : kFallbackFamilies) {
        // Each family is asked for at regular weight (400), normal width (5) and upright style. A
        // family the database lacks, or whose face fails to load, is skipped, so the list keeps
        // only the families that were found, in list order.
        const FontDbEntry* entry = query_face(db, FaceQuery{family, 400, 5, FontStyle::Normal});
        if (entry == nullptr) continue;
        if (std::optional<FontData> font = load_face(*entry)) faces.push_back(std::move(*font));
    }
    return faces;
}

}  // namespace

std::vector<std::string> default_sans_serif() { return {"Arial", "Helvetica", "Liberation Sans"}; }

ResolvedFace resolve_from_host(const std::vector<std::string>& families, bool bold, bool italic) {
    const FontDb& db = font_db();
    // Bold asks for weight 700 and regular for 400, always at width 5. The query's family is
    // filled in per loop pass.
    const FaceQuery style{{}, std::uint16_t(bold ? 700 : 400), 5,
                          italic ? FontStyle::Italic : FontStyle::Normal};
    for (const std::string& family : families) {
        FaceQuery query = style;
        query.family = family;
        const FontDbEntry* entry = query_face(db, query);
        if (entry == nullptr) continue;
        std::optional<FontData> font = load_face(*entry);
        if (!font) continue;
        const auto& names = entry->face.families;
        // Reports the face's own first family name when it has one, so the result may be spelled
        // differently from the requested entry.
        return ResolvedFace{names.empty() ? family : names.front(), entry->face.postscript_name,
                            std::move(*font)};
    }
    // Reached only when no listed family both matched and loaded. The built-in face of the same
    // style, at face index 0, is used.
    const SharedBytes& builtin = builtin_font_bytes(liberation_sans_face(bold, italic));
    return ResolvedFace{"Liberation Sans", liberation_sans_postscript_name(bold, italic),
                        FontData{share(Bytes(*builtin)), 0}};
}

ResolvedFace resolve_body(bool bold, bool italic) {
    RegistryState& s = state();
    std::lock_guard cache_guard(s.cache_lock);
    std::optional<ResolvedFace>& slot = s.cache[style_slot(bold, italic)];
    // The family list is read while the cache lock is held. Because the slot is filled under the
    // same lock, it reflects the families current when it is filled.
    if (!slot) slot = resolve_from_host(preferred_families(s), bold, italic);
    return *slot;
}

std::array<FontData, 4> body_faces() {
    RegistryState& s = state();
    std::lock_guard cache_guard(s.cache_lock);
    constexpr FaceStyle kOrder[4] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // Read at most once and only if some slot is empty, so all faces resolved in this call use the
    // same list. Holding the cache lock for the whole loop keeps set_sans_serif from clearing
    // slots partway through.
    std::optional<std::vector<std::string>> families;  // read once, only when needed
    std::array<FontData, 4> faces;
    for (std::size_t i = 0; i < 4; ++i) {
        std::optional<ResolvedFace>& slot = s.cache[style_slot(kOrder[i].bold, kOrder[i].italic)];
        if (!slot) {
            if (!families) families = preferred_families(s);
            slot = resolve_from_host(*families, kOrder[i].bold, kOrder[i].italic);
        }
        faces[i] = slot->font;
    }
    return faces;
}

FontData font_for_kind(std::string_view font) {
    if (font == "math") return math_font();
    if (font == "body") return resolve_body(false, false).font;
    // Any string other than "math" or "body" selects by substring. For example, "" falls through
    // to the regular face.
    const FaceStyle style = style_named_by(font);
    return resolve_body(style.bold, style.italic).font;
}

namespace {

bool math_set_is_stix() {
    std::lock_guard guard(state().math_lock);
    return state().stix;
}

}  // namespace

FontData math_font() { return math_set_is_stix() ? stix_math_font() : fira_math_font(); }

MathFontSet math_fonts(const std::array<FontData, 4>& body, std::string_view font) {
    // The flag is read once: every face of the set, the math face included,
    // comes from the same set even when another thread switches it meanwhile.
    const bool stix = math_set_is_stix();
    const FaceStyle style = style_named_by(font);
    MathFontSet set;
    // body_faces order (regular, bold, italic, bold-italic) is permuted to the italic + 2 * bold
    // indexing that MathFontSet uses.
    set.body_fonts = {body[0], body[2], body[1], body[3]};  // to regular, italic, bold, bold-italic
    set.fallbacks = fallback_faces();
    set.symbol_font = math_symbol_font();
    // Only the "sans" set carries a secondary math face.
    if (!stix) set.secondary_math_font = stix_math_font();
    set.math_face = stix ? stix_math_font() : fira_math_font();
    set.bold = style.bold;
    set.italic = style.italic;
    set.stix = stix;
    return set;
}

const std::vector<FontData>& fallback_faces() {
    // Built on the first call; the static initialisation runs once even under concurrent callers.
    // It captures whichever math font the flag selected at that moment, and it is never destroyed.
    static const std::vector<FontData>* faces = new std::vector<FontData>(build_fallback_faces());
    return *faces;
}

void set_sans_serif(std::vector<std::string> families) {
    RegistryState& s = state();
    {
        std::lock_guard family_guard(s.family_lock);
        if (families.empty())
            s.families.reset();
        else
            s.families = std::move(families);
    }
    std::lock_guard cache_guard(s.cache_lock);
    for (auto& slot : s.cache) slot.reset();
}

std::vector<std::string> get_sans_serif() {
    RegistryState& s = state();
    std::lock_guard family_guard(s.family_lock);
    return s.families ? *s.families : default_sans_serif();
}

std::string get_mathtext_fontset() {
    std::lock_guard guard(state().math_lock);
    return state().stix ? "stix" : "sans";
}

Status set_mathtext_fontset(std::string_view name) {
    // The name is checked before the lock is taken, so a refused name never touches the flag.
    if (name != "sans" && name != "stix")
        return make_error("unknown mathtext fontset " + debug_quote(name) +
                          "; expected 'sans' or 'stix'");
    std::lock_guard guard(state().math_lock);
    state().stix = name == "stix";
    return ok_status();
}

}  // namespace corvanth
