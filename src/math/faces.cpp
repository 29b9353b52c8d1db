#include "faces.hpp"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace corvanth::math {

namespace {

struct FaceKey {
    const void* bytes;
    std::uint32_t index;
    friend bool operator==(const FaceKey&, const FaceKey&) = default;
};

struct FaceKeyHash {
    std::size_t operator()(const FaceKey& key) const {
        return std::hash<const void*>()(key.bytes) ^ (std::size_t(key.index) * 0x9E3779B97F4A7C15u);
    }
};

// Body faces follow the preferred families, so the set of faces seen can
// grow; the cache is emptied whole when it reaches this many.
constexpr std::size_t kMaxCachedFaces = 64;

}  // namespace

std::shared_ptr<const MathFont> shared_math_font(const FontData& font) {
    static std::mutex lock;
    static std::unordered_map<FaceKey, std::shared_ptr<const MathFont>, FaceKeyHash> cache;
    const FaceKey key{font.identity(), font.index};
    {
        std::lock_guard guard(lock);
        if (auto found = cache.find(key); found != cache.end()) return found->second;
    }
    // Parsed outside the lock; two threads may both parse a new face, and
    // the first to store it wins.
    auto parsed = std::make_shared<const MathFont>(font);
    std::lock_guard guard(lock);
    if (cache.size() >= kMaxCachedFaces) cache.clear();
    return cache.emplace(key, std::move(parsed)).first->second;
}

EngineFaces open_faces(const MathFontSet& set) {
    EngineFaces faces;
    faces.math = shared_math_font(set.math_face);
    if (set.secondary_math_font) faces.secondary = shared_math_font(*set.secondary_math_font);
    for (std::size_t i = 0; i < faces.body.size(); ++i)
        faces.body[i] = shared_math_font(set.body_fonts[i]);
    faces.symbol = shared_math_font(set.symbol_font);
    faces.bold = set.bold;
    faces.italic = set.italic;
    faces.stix = set.stix;
    return faces;
}

}  // namespace corvanth::math
