// Three steps: a walk over the tree gives every glyph its key and whole
// pixel; each distinct outline (face, glyph, size, linear part) is decoded
// once and its masks sized, in parallel; masks are admitted in the order
// their glyphs first appear until the byte bound is reached (so the result
// never depends on the schedule), then rasterised in parallel.
#include "glyph_cache.hpp"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "glyph_key.hpp"
#include "parallel.hpp"
#include "render_cache.hpp"

namespace corvanth::raster {

namespace {

// A key with its phases cleared names the outline its masks are cut from.
GlyphKey outline_key(GlyphKey key) {
    key.phase_x = key.phase_y = 0;
    return key;
}

// The glyphs of one distinct outline, decoded once for all its phases.
struct OutlineJob {
    std::uint32_t face = 0;
    std::uint16_t glyph = 0;
    float scale = 0;   // points per font unit
    Affine linear;     // the rasteriser transform, translation unused
    std::vector<std::uint32_t> masks;
    std::optional<RasterPath> path;
};

// What decoding found for each distinct mask.
struct MaskSizing {
    enum Kind : std::uint8_t { NoInk, TooLarge, Fits } kind = NoInk;
    MaskBox box;
};

// What becomes of each distinct mask.
enum class MaskFate : std::uint8_t { Empty, Cached, FromOutline };

struct PendingNode {
    const TextNode* node;
    PreparedText prepared;
};

bool has_assembled_run(const TextNode& node) {
    for (const GlyphRun& run : node.runs)
        if (run.assembled) return true;
    return false;
}

class Builder {
public:
    Builder(GlyphCache& cache, const GlyphCacheLimits& limits) : cache_(cache), limits_(limits) {}

    void walk(const std::vector<Node>& nodes, const Affine& t, std::size_t depth) {
        for (const Node& node : nodes) {
            parallel::throw_if_cancelled();
            if (const auto* text = std::get_if<TextNode>(&node)) {
                // The parts of an assembled glyph are filled as one cut
                // shape by the exact drawing, which masks cannot give.
                if (!has_assembled_run(*text)) add_text(*text, t);
            } else if (const auto* group = std::get_if<Group>(&node)) {
                if (depth < kMaxGroupDepth)
                    walk(group->children, t.then_inner(group->transform), depth + 1);
            }
        }
    }

    void finish() {
        if (keys_.empty() && pending_.empty()) return;
        std::vector<MaskSizing> sizes(keys_.size());
        parallel::for_each_index(jobs_.size(), [&](std::size_t j) { decode(jobs_[j], sizes); });
        const std::vector<MaskFate> fates = admit(sizes);
        cache_.masks.resize(keys_.size());
        parallel::for_each_index(jobs_.size(), [&](std::size_t j) {
            OutlineJob& job = jobs_[j];
            for (const std::uint32_t m : job.masks) {
                if (fates[m] != MaskFate::Cached) continue;
                const GlyphKey& key = keys_[m];
                cache_.masks[m] = rasterise_glyph_mask(
                    *job.path, phase_transform(job.linear, key.phase_x, key.phase_y), sizes[m].box);
            }
            job.path.reset();
        });
        place(fates);
    }

private:
    std::uint32_t face_of(const FontData& font) {
        for (std::size_t i = 0; i < cache_.faces.size(); ++i)
            if (cache_.faces[i].identity == font.identity() && cache_.faces[i].index == font.index)
                return static_cast<std::uint32_t>(i);
        cache_.faces.push_back(GlyphFace{font.identity(), font.index, GlyphFont(font)});
        return static_cast<std::uint32_t>(cache_.faces.size() - 1);
    }

    void add_text(const TextNode& node, const Affine& t) {
        PendingNode pending{&node, PreparedText{}};
        PreparedText& prepared = pending.prepared;
        prepared.t = t;
        prepared.begin = static_cast<std::uint32_t>(placements_.size());
        const Affine r = rasteriser_transform(t);
        for (std::uint32_t ri = 0; ri < node.runs.size(); ++ri) {
            const GlyphRun& run = node.runs[ri];
            if (run.glyphs.empty()) continue;
            // Opened even when nothing is drawn: a run whose font does not
            // open is a broken scene wherever it stands.
            const std::uint32_t face = face_of(run.font);
            // An invisible colour or a transform that is not finite draws
            // nothing, in the exact drawing too.
            if (node.color.a == 0 || !r.is_finite()) continue;
            const float scale = cache_.faces[face].font.scale(run.size);
            for (std::uint32_t gi = 0; gi < run.glyphs.size(); ++gi)
                add_glyph(node, run, ri, gi, face, scale, r);
        }
        prepared.end = static_cast<std::uint32_t>(placements_.size());
        pending_.push_back(pending);
    }

    void add_glyph(const TextNode& node, const GlyphRun& run, std::uint32_t ri, std::uint32_t gi,
                   std::uint32_t face, float scale, const Affine& r) {
        const PositionedGlyph& glyph = run.glyphs[gi];
        // The origin as the exact drawing computes it, in 32-bit floats.
        const float ox = glyph.x + static_cast<float>(node.x);
        const float oy = glyph.y + static_cast<float>(node.y);
        const Point device = r.apply({ox, oy});
        const std::optional<QuantisedPoint> q = quantise_origin(device.x, device.y);
        GlyphPlacement placement;
        placement.run = ri;
        placement.glyph = gi;
        if (!q || !std::isfinite(scale)) {
            placements_.push_back(placement);  // drawn from its outline
            return;
        }
        const GlyphKey key{face,     glyph.glyph_id,  q->phase_x,     q->phase_y, run.size,
                           float(r.a), float(r.b), float(r.c), float(r.d)};
        const auto [found, added] = mask_index_.try_emplace(key, std::uint32_t(keys_.size()));
        if (added) {
            keys_.push_back(key);
            const auto [job, new_job] =
                job_index_.try_emplace(outline_key(key), std::uint32_t(jobs_.size()));
            if (new_job) jobs_.push_back(OutlineJob{face, glyph.glyph_id, scale, r, {}, {}});
            jobs_[job->second].masks.push_back(found->second);
        }
        placement.x = q->x;
        placement.y = q->y;
        placement.mask = found->second;
        placements_.push_back(placement);
    }

    // Each task writes the sizes of its own masks only.
    void decode(OutlineJob& job, std::vector<MaskSizing>& sizes) const {
        job.path = glyph_path(cache_.faces[job.face].font, job.glyph, job.scale, 0.0f, 0.0f);
        if (!job.path) return;  // no outline: the glyph draws nothing
        for (const std::uint32_t m : job.masks) {
            const GlyphKey& key = keys_[m];
            const std::optional<MaskBox> box = glyph_mask_box(
                *job.path, phase_transform(job.linear, key.phase_x, key.phase_y), limits_.max_side);
            if (!box)
                sizes[m].kind = MaskSizing::TooLarge;
            else if (box->width > 0 && box->height > 0)
                sizes[m] = MaskSizing{MaskSizing::Fits, *box};
        }
    }

    // In the order the masks were first asked for.
    std::vector<MaskFate> admit(const std::vector<MaskSizing>& sizes) {
        std::vector<MaskFate> fates(keys_.size(), MaskFate::Empty);
        for (std::size_t m = 0; m < keys_.size(); ++m) {
            if (sizes[m].kind == MaskSizing::NoInk) continue;
            if (sizes[m].kind == MaskSizing::TooLarge) {
                fates[m] = MaskFate::FromOutline;
                continue;
            }
            const MaskBox& box = sizes[m].box;
            const std::size_t bytes = std::size_t(box.width) * std::size_t(box.height);
            if (cache_.mask_bytes + bytes > limits_.bytes) {
                fates[m] = MaskFate::FromOutline;
                continue;
            }
            cache_.mask_bytes += bytes;
            fates[m] = MaskFate::Cached;
        }
        return fates;
    }

    // Each node's placements in order: masks at their top-left pixel, glyphs
    // left to their outlines kept in place, glyphs that draw nothing left out.
    void place(const std::vector<MaskFate>& fates) {
        cache_.placements.reserve(placements_.size());
        for (PendingNode& pending : pending_) {
            PreparedText& prepared = pending.prepared;
            const std::uint32_t begin = static_cast<std::uint32_t>(cache_.placements.size());
            for (std::uint32_t i = prepared.begin; i < prepared.end; ++i) {
                GlyphPlacement p = placements_[i];
                if (p.mask != GlyphPlacement::kFromOutline) {
                    const MaskFate fate = fates[p.mask];
                    if (fate == MaskFate::Empty) continue;
                    if (fate == MaskFate::FromOutline) {
                        p.mask = GlyphPlacement::kFromOutline;
                    } else {
                        const MaskBox& box = cache_.masks[p.mask].box;
                        p.x += box.left;
                        p.y += box.top;
                        prepared.box.add(p.x, p.y);
                        prepared.box.add(double(p.x) + box.width, double(p.y) + box.height);
                    }
                }
                if (p.mask == GlyphPlacement::kFromOutline) prepared.outlines = true;
                cache_.placements.push_back(p);
            }
            prepared.begin = begin;
            prepared.end = static_cast<std::uint32_t>(cache_.placements.size());
            cache_.nodes.emplace(pending.node, prepared);
        }
    }

    GlyphCache& cache_;
    GlyphCacheLimits limits_;
    std::vector<GlyphKey> keys_;  // by mask index
    std::unordered_map<GlyphKey, std::uint32_t, GlyphKeyHash> mask_index_;
    std::unordered_map<GlyphKey, std::uint32_t, GlyphKeyHash> job_index_;
    std::vector<OutlineJob> jobs_;
    std::vector<GlyphPlacement> placements_;  // as walked: origin pixels
    std::vector<PendingNode> pending_;
};

}  // namespace

const GlyphFont& GlyphCache::font(const FontData& data) const {
    for (const GlyphFace& face : faces)
        if (face.identity == data.identity() && face.index == data.index) return face.font;
    throw std::logic_error("a prepared text run has no face in the glyph cache");
}

void build_glyph_cache(const std::vector<Node>& nodes, const Affine& transform, GlyphCache& cache,
                       const GlyphCacheLimits& limits) {
    Builder builder(cache, limits);
    builder.walk(nodes, transform, 0);
    builder.finish();
}

}  // namespace corvanth::raster
