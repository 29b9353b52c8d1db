/*
 * Reads a face's vertical metrics from its hhea, OS/2 and post tables in font units and scales
 * them to points for a size. read_raw_vmetrics does the parsing and scale_vmetrics the size
 * conversion. font_vmetrics joins the two through a mutex-guarded cache keyed by the font bytes'
 * address, so each face is parsed once while it stays cached.
 */
#include "vmetrics.hpp"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "hb_face.hpp"

namespace corvanth {

namespace {

constexpr std::size_t kCacheCapacity = 64;

struct CacheEntry {
    SharedBytes bytes;  // keeps the address from being reused while cached
    RawVMetrics raw;
};

struct VMetricsCache {
    std::mutex lock;
    std::unordered_map<const void*, CacheEntry> entries;
};

VMetricsCache& cache() {
    static VMetricsCache* instance = new VMetricsCache();  // lives until the process ends
    return *instance;
}

// USE_TYPO_METRICS: an OS/2 table of version 4 or later, at least 64 bytes
// long, with bit 7 of fsSelection set.
bool uses_typo_metrics(const HbTable& os2) {
    const FontTable& t = os2.bytes();
    // The length test stands before the bit test, so an OS/2 table shorter than 64 bytes never
    // counts as using typo metrics.
    return os2.present() && t.u16(0) >= 4 && t.size() >= 64 && (t.u16(62) & 0x0080);
}

}  // namespace

RawVMetrics read_raw_vmetrics(const FontData& font) {
    HbFace face = open_face(font);
    if (!face_is_usable(face.get())) throw std::runtime_error("invalid font data");
    const HbTable hhea_table(face.get(), HB_TAG('h', 'h', 'e', 'a'));
    const HbTable os2_table(face.get(), HB_TAG('O', 'S', '/', '2'));
    const HbTable post_table(face.get(), HB_TAG('p', 'o', 's', 't'));
    const FontTable& hhea = hhea_table.bytes();
    const FontTable& os2 = os2_table.bytes();  // fields past its end read as 0
    const bool has_os2 = os2_table.present();

    RawVMetrics m;
    m.units_per_em = float(units_per_em(face.get()));
    const float typo_ascender = os2.i16(68), typo_descender = os2.i16(70), typo_gap = os2.i16(72);
    // With the bit set, the typo values are used as they stand, even when they are zero.
    if (uses_typo_metrics(os2_table)) {
        m.ascender = typo_ascender;
        m.descender = typo_descender;
        m.line_gap = typo_gap;
    } else {
        const float hhea_ascender = hhea.i16(4), hhea_descender = hhea.i16(6);
        m.ascender = hhea_ascender;
        // A zero hhea value is replaced from OS/2: by the typo value when it is nonzero, otherwise
        // by an unsigned field (byte 74 for the ascender, byte 76 for the descender, the latter
        // negated so that it lies below the baseline).
        if (m.ascender == 0 && has_os2) m.ascender = typo_ascender != 0 ? typo_ascender : float(os2.u16(74));
        m.descender = hhea_descender;
        if (m.descender == 0 && has_os2)
            m.descender = typo_descender != 0 ? typo_descender : -float(os2.u16(76));
        m.line_gap = hhea.i16(8);
        // If either hhea value was zero, the gap is the typo gap when some typo value is nonzero,
        // else 0; e.g. hhea ascender 0, typo ascender 800 and typo gap 90 give a gap of 90.
        if ((hhea_ascender == 0 || hhea_descender == 0) && has_os2)
            m.line_gap = (typo_ascender != 0 || typo_descender != 0) ? typo_gap : 0.0f;
    }
    // The post table's underline fields end at byte 12.
    if (post_table.bytes().has(8, 4)) {
        m.underline_position = post_table.bytes().i16(8);
        m.underline_thickness = post_table.bytes().i16(10);
    } else {
        // Without those post fields the underline is placed from the em: at 1000 units, position
        // -100 and thickness 50.
        m.underline_position = -0.1f * m.units_per_em;
        m.underline_thickness = 0.05f * m.units_per_em;
    }
    if (has_os2) {
        m.strikeout_thickness = os2.i16(26);
        m.strikeout_position = os2.i16(28);
    } else {
        // At 1000 units per em: a strikeout 250 units above the baseline, 50 units thick.
        m.strikeout_position = 0.25f * m.units_per_em;
        m.strikeout_thickness = 0.05f * m.units_per_em;
    }
    return m;
}

VMetrics scale_vmetrics(const RawVMetrics& raw, float size) {
    // Example: size 12 at 1000 units per em gives s = 0.012, so ascender 800 becomes ascent 9.6,
    // descender -200 becomes descent 2.4, underline -100 becomes offset 1.2 and strikeout 250
    // becomes offset -3.
    const float s = size / raw.units_per_em;
    return VMetrics{raw.ascender * s,           -raw.descender * s,
                    raw.line_gap * s,           -raw.underline_position * s,
                    raw.underline_thickness * s, -raw.strikeout_position * s,
                    raw.strikeout_thickness * s};
}

VMetrics font_vmetrics(const FontData& font, float size) {
    VMetricsCache& c = cache();
    std::lock_guard guard(c.lock);
    const void* key = font.identity();
    auto found = c.entries.find(key);
    if (found == c.entries.end()) {
        // When the cache is full, the whole map is dropped rather than a single entry, so the 65th
        // new face leaves one entry behind.
        if (c.entries.size() >= kCacheCapacity) c.entries.clear();
        // read_raw_vmetrics runs under the lock; if it throws, nothing is inserted and the guard
        // releases the lock as the exception leaves.
        found = c.entries.emplace(key, CacheEntry{font.data, read_raw_vmetrics(font)}).first;
    }
    return scale_vmetrics(found->second.raw, size);
}

std::size_t vmetrics_cache_size() {
    VMetricsCache& c = cache();
    std::lock_guard guard(c.lock);
    return c.entries.size();
}

}  // namespace corvanth
