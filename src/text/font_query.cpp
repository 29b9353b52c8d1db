// The database query: the CSS font matching order (width, then style, then
// weight) among the faces of one family.
#include <algorithm>
#include <array>
#include <limits>

#include "font_db.hpp"

namespace corvanth {

namespace {

using Candidates = std::vector<const FontDbEntry*>;

template <typename Key>
Candidates keep_if(const Candidates& in, Key key, int value) {
    Candidates out;
    for (const FontDbEntry* entry : in)
        if (key(*entry) == value) out.push_back(entry);
    return out;
}

// The value nearest below `wanted` (or above it, when below is false) among
// the candidates' values, or -1 when there is none on that side.
template <typename Key>
int nearest(const Candidates& in, Key key, int wanted, bool below) {
    int best = -1;
    for (const FontDbEntry* entry : in) {
        const int v = key(*entry);
        if (below ? (v < wanted && v > best) : (v > wanted && (best < 0 || v < best))) best = v;
    }
    return best;
}

// Width: the exact width; otherwise narrower widths first (nearest first) for
// a normal or condensed request, wider ones first for an expanded request.
Candidates match_width(const Candidates& in, int wanted) {
    const auto width = [](const FontDbEntry& e) { return int(e.face.width); };
    int chosen = nearest(in, width, wanted + 1, true);  // the largest width <= wanted
    if (chosen != wanted) {
        const bool narrower_first = wanted <= 5;
        chosen = nearest(in, width, wanted, narrower_first);
        if (chosen < 0) chosen = nearest(in, width, wanted, !narrower_first);
    }
    return keep_if(in, width, chosen);
}

// Style: italic falls back to oblique then normal; oblique to italic then
// normal; normal to oblique then italic.
Candidates match_style(const Candidates& in, FontStyle wanted) {
    using S = FontStyle;
    std::array<S, 3> order;
    switch (wanted) {
        case S::Italic: order = {S::Italic, S::Oblique, S::Normal}; break;
        case S::Oblique: order = {S::Oblique, S::Italic, S::Normal}; break;
        default: order = {S::Normal, S::Oblique, S::Italic}; break;
    }
    const auto style = [](const FontDbEntry& e) { return int(e.face.style); };
    for (S s : order) {
        Candidates kept = keep_if(in, style, int(s));
        if (!kept.empty()) return kept;
    }
    return in;
}

// Weight: the exact weight; for a request from 400 to 500, heavier weights up
// to 500 (lightest first), then lighter ones (heaviest first), then weights
// above 500 (lightest first); below 400, lighter first, then heavier; above
// 500, heavier first, then lighter.
const FontDbEntry* match_weight(const Candidates& in, int wanted) {
    const auto weight = [](const FontDbEntry& e) { return int(e.face.weight); };
    int chosen = -1;
    if (!keep_if(in, weight, wanted).empty()) {
        chosen = wanted;
    } else if (wanted >= 400 && wanted <= 500) {
        const int up = nearest(in, weight, wanted, false);
        if (up >= 0 && up <= 500) chosen = up;
        if (chosen < 0) chosen = nearest(in, weight, wanted, true);
        if (chosen < 0) chosen = up;
    } else {
        const bool lighter_first = wanted < 400;
        chosen = nearest(in, weight, wanted, lighter_first);
        if (chosen < 0) chosen = nearest(in, weight, wanted, !lighter_first);
    }
    for (const FontDbEntry* entry : in)
        if (weight(*entry) == chosen) return entry;
    return nullptr;
}

}  // namespace

const FontDbEntry* query_face(const FontDb& db, const FaceQuery& query) {
    Candidates family;
    for (const FontDbEntry& entry : db.entries) {
        const auto& names = entry.face.families;
        if (std::find(names.begin(), names.end(), query.family) != names.end())
            family.push_back(&entry);
    }
    if (family.empty()) return nullptr;
    const Candidates by_width = match_width(family, query.width);
    const Candidates by_style = match_style(by_width, query.style);
    return match_weight(by_style, query.weight);
}

}  // namespace corvanth
