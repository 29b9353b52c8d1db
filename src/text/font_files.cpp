/*
 * Finds and indexes font files on disk without loading them whole. DirectoryWalk lists candidate
 * files. describe_font_file opens each one through FontFile, reads the table directory of each
 * face, and lets HarfBuzz pull only the tables it needs through reference_table. read_whole_file
 * loads a whole file only when a face is used. A FontFile must outlive any face built over it,
 * because its tables are read on demand.
 */
#include "font_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <hb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include "font_table.hpp"

namespace corvanth {

namespace {

constexpr std::uint32_t kTagCollection = 0x74746366;  // 'ttcf'
constexpr std::uint32_t kTagTrueType = 0x00010000;
constexpr std::uint32_t kTagOpenType = 0x4F54544F;  // 'OTTO'
constexpr std::uint32_t kTagAppleTrueType = 0x74727565;  // 'true'
constexpr std::size_t kMaxDirectoryDepth = 64;

// An open regular file, closed on scope exit.
class FontFile {
public:
    explicit FontFile(const std::string& path) {
        // O_NONBLOCK keeps the open of a FIFO from blocking; fstat then rejects anything that is
        // not a regular file before its size is used.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd_ < 0) return;
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        size_ = static_cast<std::uint64_t>(info.st_size);
    }
    ~FontFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }

    // Reads exactly length bytes at offset; false on a short read or error.
    bool read_at(void* out, std::size_t length, std::uint64_t offset) const noexcept {
        // Neither comparison computes offset + length, so no sum can wrap. With size 100, offset
        // 90 and length 20, the test 20 > 10 fails the read.
        if (offset > size_ || length > size_ - offset) return false;
        auto* cursor = static_cast<char*>(out);
        while (length > 0) {
            const ssize_t got = ::pread(fd_, cursor, length, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            // A zero-byte result means the file shrank after fstat, so the read fails instead of
            // looping.
            if (got <= 0) return false;
            cursor += got;
            length -= std::size_t(got);
            offset += std::uint64_t(got);
        }
        return true;
    }

    // A bounds-checked copy of length bytes at offset (empty on failure).
    Bytes read_bytes(std::uint64_t offset, std::size_t length) const {
        Bytes bytes(length);
        // Callers detect a failed read by the empty result.
        if (!read_at(bytes.data(), length, offset)) bytes.clear();
        return bytes;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

struct TableRecord {
    std::uint32_t tag, offset, length;
};

// What HarfBuzz needs to read one face's tables straight from the file.
struct TableSource {
    const FontFile* file;
    std::vector<TableRecord> tables;
};

// HarfBuzz asks for tables one by one; each is read from the file on demand,
// so indexing touches only the name and OS/2 tables. Never throws.
hb_blob_t* reference_table(hb_face_t*, hb_tag_t tag, void* user_data) noexcept {
    const auto* source = static_cast<const TableSource*>(user_data);
    for (const TableRecord& table : source->tables) {
        // The first record with the tag and a nonzero length wins; zero-length records are
        // skipped.
        if (table.tag != tag || table.length == 0) continue;
        void* data = std::malloc(table.length);
        if (data == nullptr) return nullptr;
        if (!source->file->read_at(data, table.length, table.offset)) {
            std::free(data);
            return nullptr;
        }
        // The blob owns the malloc'd buffer and frees it with std::free when HarfBuzz releases the
        // table.
        return hb_blob_create(static_cast<const char*>(data), table.length,
                              HB_MEMORY_MODE_WRITABLE, data, std::free);
    }
    return nullptr;  // HarfBuzz takes this as an empty table
}

// The offsets of the faces' table directories: one for a single font, one per
// face for a collection.
std::vector<std::uint32_t> face_offsets(const FontFile& file) {
    const Bytes header = file.read_bytes(0, 12);
    const FontTable h(header.data(), header.size());
    const std::uint32_t tag = h.u32(0);
    if (tag == kTagTrueType || tag == kTagOpenType || tag == kTagAppleTrueType) return {0};
    if (tag != kTagCollection) return {};
    // numFonts is capped by how many 4-byte offsets fit after the 12-byte header, so a bogus count
    // cannot ask for more bytes than the file holds. A 40-byte file allows at most 7.
    const std::uint64_t count =
        std::min<std::uint64_t>(h.u32(8), file.size() > 12 ? (file.size() - 12) / 4 : 0);
    const Bytes offsets = file.read_bytes(12, std::size_t(count) * 4);
    const FontTable o(offsets.data(), offsets.size());
    std::vector<std::uint32_t> faces;
    for (std::size_t i = 0; i < offsets.size() / 4; ++i) faces.push_back(o.u32(i * 4));
    return faces;
}

std::vector<TableRecord> table_records(const FontFile& file, std::uint32_t face_offset) {
    const Bytes header = file.read_bytes(face_offset, 12);
    if (header.empty()) return {};
    // numTables is at offset 4. Each 16-byte record holds tag, checksum, offset and length, and
    // the checksum is dropped. A short read yields no records, and the caller then skips the face.
    const std::size_t count = FontTable(header.data(), header.size()).u16(4);
    const Bytes records = file.read_bytes(std::uint64_t(face_offset) + 12, count * 16);
    const FontTable r(records.data(), records.size());
    std::vector<TableRecord> tables;
    for (std::size_t i = 0; i < records.size() / 16; ++i)
        tables.push_back({r.u32(i * 16), r.u32(i * 16 + 8), r.u32(i * 16 + 12)});
    return tables;
}

}  // namespace

std::optional<Bytes> read_whole_file(const std::string& path) {
    FontFile file(path);
    // The size check keeps the cast to size_t exact where size_t is narrower than 64 bits. An
    // empty file returns empty bytes without any read.
    if (!file.is_open() || file.size() > std::uint64_t(SIZE_MAX)) return std::nullopt;
    Bytes bytes(std::size_t(file.size()));
    if (!bytes.empty() && !file.read_at(bytes.data(), bytes.size(), 0)) return std::nullopt;
    return bytes;
}

std::vector<std::pair<std::uint32_t, FaceDescription>> describe_font_file(const std::string& path) {
    std::vector<std::pair<std::uint32_t, FaceDescription>> faces;
    FontFile file(path);
    if (!file.is_open()) return faces;
    const std::vector<std::uint32_t> offsets = face_offsets(file);
    // The loop position becomes the face index stored with each description, following the order
    // of the collection's offset table.
    for (std::uint32_t index = 0; index < offsets.size(); ++index) {
        TableSource source{&file, table_records(file, offsets[index])};
        if (source.tables.empty()) continue;
        hb_face_t* face = hb_face_create_for_tables(reference_table, &source, nullptr);
        std::optional<FaceDescription> description = describe_face(face);
        // The face is destroyed here, while source and file are still alive, because its table
        // callback reads through both.
        hb_face_destroy(face);
        if (description) faces.emplace_back(index, std::move(*description));
    }
    return faces;
}

bool has_font_file_ending(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // Only the text after the last dot counts, in all lower or all upper case: "a.tar.ttf"
    // matches, "Font.Ttf" does not.
    if (dot == std::string::npos) return false;
    const std::string_view ending = std::string_view(name).substr(dot + 1);
    static constexpr std::array<std::string_view, 8> kEndings = {"ttf", "TTF", "ttc", "TTC",
                                                                 "otf", "OTF", "otc", "OTC"};
    return std::find(kEndings.begin(), kEndings.end(), ending) != kEndings.end();
}

namespace {

struct DirectoryWalk {
    const std::function<void(const std::string&)>& visit;
    std::set<std::pair<dev_t, ino_t>> seen;

    void walk(const std::string& dir, std::size_t depth) {
        struct stat info {};
        if (depth > kMaxDirectoryDepth || ::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return;
        // Directories are keyed by device and inode, and stat follows symlinks, so a link loop or
        // a directory reached twice is walked only once.
        if (!seen.insert({info.st_dev, info.st_ino}).second) return;
        DIR* handle = ::opendir(dir.c_str());
        if (handle == nullptr) return;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(handle)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        ::closedir(handle);
        // Names are sorted for a stable order. At each level, files are visited before any
        // subdirectory is entered.
        std::sort(names.begin(), names.end());
        const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
        std::vector<std::string> subdirs;
        for (const std::string& name : names) {
            const std::string path = prefix + name;
            struct stat entry_info {};
            // Entries that cannot be stat'd, such as dangling links, are skipped.
            if (::stat(path.c_str(), &entry_info) != 0) continue;
            if (S_ISDIR(entry_info.st_mode))
                subdirs.push_back(path);
            else if (S_ISREG(entry_info.st_mode) && has_font_file_ending(name))
                visit(path);
        }
        for (const std::string& sub : subdirs) walk(sub, depth + 1);
    }
};

}  // namespace

void for_each_font_file(const std::vector<std::string>& dirs,
                        const std::function<void(const std::string&)>& visit) {
    DirectoryWalk walk{visit, {}};
    // One walker serves all the directories, so its seen set keeps a directory listed twice, or
    // nested inside an earlier one, from being walked again.
    for (const std::string& dir : dirs) walk.walk(dir, 0);
}

}  // namespace corvanth
