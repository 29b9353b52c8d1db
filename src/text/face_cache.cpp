/*
 * Keeps one parsed face per font bytes and face index in a process-wide map guarded by a mutex.
 * parse builds each entry once, and parsed_face hands out shared handles to it.
 */
#include "face_cache.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace corvanth {

namespace {

constexpr std::size_t kCapacity = 64;

struct FaceCache {
    std::mutex lock;
    // By the bytes' address and the face index.
    std::map<std::pair<const void*, std::uint32_t>, std::shared_ptr<const ParsedFace>> faces;
};

FaceCache& cache() {
    // Never destroyed, so the cache still works when it is called during static destruction at
    // process exit.
    static FaceCache* instance = new FaceCache();  // lives until the process ends
    return *instance;
}

std::shared_ptr<const ParsedFace> parse(const FontData& font) {
    auto parsed = std::make_shared<ParsedFace>();
    parsed->source = font;
    // The face opens the copy held in the entry itself, which keeps its bytes alive for as long as
    // the face exists.
    parsed->face = open_face(parsed->source);
    hb_face_make_immutable(parsed->face.get());
    parsed->font = HbFont(hb_font_create(parsed->face.get()));
    hb_font_make_immutable(parsed->font.get());
    parsed->usable = face_is_usable(parsed->face.get());
    if (parsed->usable) {
        parsed->units_per_em = units_per_em(parsed->face.get());
        parsed->char_map = std::make_unique<CharMap>(parsed->face.get());
    }
    return parsed;
}

}  // namespace

std::shared_ptr<const ParsedFace> parsed_face(const FontData& font) {
    FaceCache& c = cache();
    const auto key = std::make_pair(font.identity(), font.index);
    std::lock_guard guard(c.lock);
    auto found = c.faces.find(key);
    if (found != c.faces.end()) return found->second;
    if (c.faces.size() >= kCapacity) c.faces.clear();
    // Parsing happens under the lock, so concurrent first requests for one face parse it only
    // once.
    return c.faces.emplace(key, parse(font)).first->second;
}

std::size_t parsed_face_cache_size() {
    FaceCache& c = cache();
    std::lock_guard guard(c.lock);
    return c.faces.size();
}

}  // namespace corvanth
