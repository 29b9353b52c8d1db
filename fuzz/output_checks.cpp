/*
 * Checks exported PNG, SVG and PDF output for structural validity and aborts through require on
 * the first broken rule. check_png walks the chunks, gathers the IDAT bodies, and inflates them
 * with inflate_all to check the row layout. check_svg drives an Xml cursor over the text; a stack
 * of open element names and a root flag are passed into tag and shared across calls. check_pdf
 * reads startxref from the end, parses the xref table, then checks the objects in table order,
 * passing each body to check_object_body, which also uses inflate_all for Flate streams.
 */
#include "output_checks.hpp"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace corvanth::fuzz {

// The message is printed with a precision because a string_view need not end in a null byte; abort
// makes the fuzzer record the input as a crash.
void require(bool ok, std::string_view what) {
    if (ok) return;
    std::fprintf(stderr, "output check failed: %.*s\n", int(what.size()), what.data());
    std::abort();
}

namespace {

// Big-endian read of four bytes; the caller must have checked that they exist.
std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Inflates a zlib stream; false when it is not one, or does not end where
// the data ends.
bool inflate_all(const std::uint8_t* data, std::size_t size, Bytes& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<std::uint8_t*>(data);
    stream.avail_in = static_cast<uInt>(size);
    // Output is produced in 16 KiB pieces, each appended to out before the next call reuses the
    // buffer.
    std::uint8_t buffer[1 << 14];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        // Z_BUF_ERROR with no input left means the stream is cut short and inflate cannot
        // progress; breaking stops an endless loop, and the status is not Z_STREAM_END, so the
        // result is false.
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    // Bytes left over after the end of the stream leave avail_in above zero and also give false.
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole;
}

}  // namespace

void check_png(const Bytes& png) {
    static constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    require(png.size() >= 8 && std::equal(kSignature, kSignature + 8, png.begin()),
            "PNG signature");
    std::size_t at = 8;
    std::uint32_t width = 0, height = 0, channels = 0;
    Bytes idat;
    bool first = true, ended = false;
    while (at < png.size()) {
        // A chunk after IEND is only caught when the loop comes round again, so IEND must be the
        // last chunk.
        require(!ended, "PNG data after IEND");
        // 12 bytes are the length, the type and the CRC around the body.
        require(png.size() - at >= 12, "PNG chunk header cut short");
        const std::uint32_t length = read_u32(&png[at]);
        // The subtraction cannot wrap because at least 12 bytes remain, and this bound also keeps
        // the CRC read inside the file.
        require(length <= png.size() - at - 12, "PNG chunk longer than the file");
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        const std::uint8_t* body = &png[at + 8];
        const std::uint32_t crc = read_u32(body + length);
        // The CRC covers the type and the body, length + 4 bytes starting at the type.
        require(crc == crc32(crc32(0, nullptr, 0), &png[at + 4], length + 4), "PNG chunk CRC");
        require(!first || type == "IHDR", "PNG does not start with IHDR");
        if (type == "IHDR") {
            require(first && length == 13, "PNG IHDR");
            width = read_u32(body);
            height = read_u32(body + 4);
            // Byte 8 of IHDR is the bit depth, and only 8 bits per sample is accepted.
            require(width > 0 && height > 0 && body[8] == 8, "PNG IHDR size or depth");
            // Channels per colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4; types
            // 1 and 5 hold 0 and are rejected.
            static constexpr std::uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
            require(body[9] < 7 && kChannels[body[9]] != 0, "PNG colour type");
            channels = kChannels[body[9]];
        } else if (type == "IDAT") {
            idat.insert(idat.end(), body, body + length);
        } else if (type == "IEND") {
            ended = true;
        }
        first = false;
        at += 12 + std::size_t(length);
    }
    // A file of only the signature never enters the loop and fails here.
    require(ended, "PNG without IEND");
    Bytes rows;
    require(inflate_all(idat.data(), idat.size(), rows), "PNG image data does not inflate");
    // Each row is a filter byte plus its samples; for example, width 3 RGB gives 1 + 9 = 10 bytes,
    // so height 2 needs exactly 20.
    const std::size_t row = 1 + std::size_t(width) * channels;
    require(rows.size() == row * height, "PNG image data size");
    // Filter types 0 to 4 are the only ones PNG defines.
    for (std::size_t y = 0; y < height; ++y) require(rows[y * row] <= 4, "PNG filter type");
}

namespace {

// The XML checker: a cursor over the document.
struct Xml {
    std::string_view s;
    std::size_t at = 0;

    bool done() const { return at >= s.size(); }
    // substr clamps the length, so a prefix running past the end compares unequal.
    bool starts(std::string_view prefix) const { return s.substr(at, prefix.size()) == prefix; }
    void skip_space() {
        while (!done() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) ++at;
    }

    // One UTF-8 character that XML 1.0 may carry.
    void character() {
        // Requires at < s.size(); every caller checks done() or a bound first.
        const auto lead = static_cast<std::uint8_t>(s[at]);
        // Printable ASCII takes a fast path; tab, newline and other controls fall through with no
        // continuation bytes and are judged by the XML character test below.
        if (lead >= 0x20 && lead < 0x80) {
            ++at;
            return;
        }
        std::uint32_t cp = lead;
        int extra = 0;
        if (lead >= 0xF0 && lead < 0xF5) {
            cp = lead & 7;
            extra = 3;
        } else if (lead >= 0xE0) {
            cp = lead & 15;
            extra = 2;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            cp = lead & 31;
            extra = 1;
        } else {
            // Leads below 0x20 pass here as single bytes, while continuation bytes and the
            // overlong leads 0xC0 and 0xC1 fail.
            require(lead < 0x80, "SVG is not UTF-8");
        }
        // The inequality ensures that every continuation byte lies inside the text.
        require(at + extra < s.size(), "SVG ends inside a character");
        for (int i = 1; i <= extra; ++i) {
            const auto next = static_cast<std::uint8_t>(s[at + i]);
            require((next & 0xC0) == 0x80, "SVG is not UTF-8");
            cp = cp << 6 | (next & 0x3F);
        }
        // Overlong forms are rejected; for example, E0 80 80 decodes to 0 with two extra bytes,
        // which is below 0x800.
        const bool shortest = extra == 0 || (extra == 1 && cp >= 0x80) ||
                              (extra == 2 && cp >= 0x800) || (extra == 3 && cp >= 0x10000);
        require(shortest && cp <= 0x10FFFF, "SVG is not UTF-8");
        // The range gap at 0xD7FF to 0xE000 excludes the surrogates, and 0xFFFE and 0xFFFF are
        // excluded as well.
        require(cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                    (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000,
                "SVG holds a character XML cannot carry");
        at += 1 + extra;
    }

    void reference() {
        // Called with at on the '&'; end - at < 12 limits the name to at most 10 characters, e.g.
        // "&#x10FFFF;" has end - at = 9.
        const std::size_t end = s.find(';', at);
        require(end != std::string_view::npos && end - at < 12, "SVG has a bare &");
        const std::string_view name = s.substr(at + 1, end - at - 1);
        if (!name.empty() && name[0] == '#') {
            // Only a lowercase x marks a hexadecimal reference.
            const bool hex = name.size() > 1 && name[1] == 'x';
            const std::string digits(name.substr(hex ? 2 : 1));
            require(!digits.empty(), "SVG character reference");
            char* stop = nullptr;
            const unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            // *stop == 0 means strtoul consumed every character of the digits.
            require(*stop == 0 && (cp == 0x9 || cp == 0xA || cp == 0xD ||
                                   (cp >= 0x20 && cp <= 0xD7FF) ||
                                   (cp >= 0xE000 && cp <= 0xFFFD) ||
                                   (cp >= 0x10000 && cp <= 0x10FFFF)),
                    "SVG character reference to a character XML cannot carry");
        } else {
            require(name == "amp" || name == "lt" || name == "gt" || name == "quot" ||
                        name == "apos",
                    "SVG refers to an undefined entity");
        }
        at = end + 1;
    }

    // ASCII only: letters, ':' and '_' may start a name, while digits, '-' and '.' may appear only
    // after the first character.
    std::string_view name() {
        const std::size_t start = at;
        while (!done()) {
            const char c = s[at];
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9' && at > start) || c == ':' || c == '_' ||
                            ((c == '-' || c == '.') && at > start);
            if (!ok) break;
            ++at;
        }
        require(at > start, "SVG expected a name");
        return s.substr(start, at - start);
    }

    // Skips past `end`, checking the characters on the way.
    void skip_past(std::string_view end, std::string_view what) {
        // Every character before the terminator is still run through character(), so comments,
        // CDATA and the declaration are checked as well.
        const std::size_t stop = s.find(end, at);
        require(stop != std::string_view::npos, what);
        while (at < stop) character();
        at = stop + end.size();
    }

    // A start tag (its name pushed unless it closes itself) or an end tag.
    void tag(std::vector<std::string_view>& open, bool& root_seen) {
        if (starts("</")) {
            at += 2;
            const std::string_view closing = name();
            // The end tag must match the innermost open element, which enforces proper nesting.
            require(!open.empty() && open.back() == closing, "SVG end tag does not match");
            open.pop_back();
            skip_space();
            require(starts(">"), "SVG end tag");
            ++at;
            return;
        }
        ++at;
        const std::string_view element = name();
        // A start tag at depth zero after the root was already seen is a second root.
        require(!open.empty() || !root_seen, "SVG has a second root element");
        root_seen = true;
        // The views point into s, so a repeated attribute name is detected by comparing the text
        // itself.
        std::set<std::string_view> attributes;
        while (true) {
            // The position is recorded so that an attribute directly after a name or a closing
            // quote fails, as in <a x="1"y="2">.
            const std::size_t before = at;
            skip_space();
            require(!done(), "SVG ends inside a tag");
            if (s[at] == '/' && starts("/>")) {
                at += 2;
                return;
            }
            if (s[at] == '>') {
                ++at;
                // Only a tag closed with '>' stays open; "/>" returns without pushing its name.
                open.push_back(element);
                return;
            }
            require(at > before, "SVG attributes must be separated by space");
            const std::string_view attribute = name();
            require(attributes.insert(attribute).second, "SVG repeats an attribute");
            skip_space();
            require(starts("="), "SVG attribute without a value");
            ++at;
            skip_space();
            require(starts("\"") || starts("'"), "SVG attribute value not quoted");
            const char quote = s[at++];
            while (true) {
                require(!done(), "SVG ends inside an attribute");
                if (s[at] == quote) break;
                // '<' is refused inside values while '>' is allowed, and references are checked
                // like those in text.
                require(s[at] != '<', "SVG attribute value holds <");
                if (s[at] == '&')
                    reference();
                else
                    character();
            }
            // Steps over the closing quote.
            ++at;
        }
    }
};

}  // namespace

void check_svg(std::string_view svg) {
    Xml xml{svg};
    std::vector<std::string_view> open;
    bool root_seen = false;
    // A declaration is recognised only at the very start of the text.
    if (xml.starts("<?xml")) xml.skip_past("?>", "SVG declaration");
    while (!xml.done()) {
        const char c = xml.s[xml.at];
        if (c == '<') {
            if (xml.starts("<!--")) {
                xml.at += 4;
                xml.skip_past("-->", "SVG comment");
            } else if (xml.starts("<![CDATA[")) {
                require(!open.empty(), "SVG CDATA outside the root");
                xml.at += 9;
                xml.skip_past("]]>", "SVG CDATA");
            } else {
                xml.tag(open, root_seen);
            }
        } else if (c == '&') {
            require(!open.empty(), "SVG text outside the root");
            xml.reference();
        } else {
            // Outside the root element only whitespace may appear between markup.
            require(!open.empty() || c == ' ' || c == '\n' || c == '\t' || c == '\r',
                    "SVG text outside the root");
            // A "]]>" sequence is not allowed in character data.
            require(c != ']' || !xml.starts("]]>"), "SVG text holds ]]>");
            xml.character();
        }
    }
    // Also fails on empty text, which has no root.
    require(root_seen && open.empty(), "SVG root element not closed");
}

namespace {

std::size_t parse_uint(std::string_view s, std::size_t& at) {
    std::size_t value = 0;
    const std::size_t start = at;
    // At most 18 digits are read, so the value stays below 10^18 and cannot overflow size_t.
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 18)
        value = value * 10 + std::size_t(s[at++] - '0');
    require(at > start, "PDF expected a number");
    return value;
}

// One object's body between "N 0 obj\n" and "\nendobj\n": a stream's
// /Length must be its data's length, and the data must inflate.
void check_object_body(std::string_view body) {
    const std::size_t head_end = body.find(">>\nstream\n");
    // Only a dictionary followed directly by a stream is checked; any other object body passes.
    if (head_end == std::string_view::npos || body.substr(0, 2) != "<<") return;
    const std::string_view head = body.substr(0, head_end);
    // The last /Length in the dictionary is the one that is used.
    const std::size_t length_at = head.rfind("/Length ");
    require(length_at != std::string_view::npos, "PDF stream without /Length");
    std::size_t at = length_at + 8;
    const std::size_t length = parse_uint(head, at);
    // 10 is the length of ">>\nstream\n".
    const std::size_t data_at = head_end + 10;
    // The data must be followed by exactly "\nendstream" (10 bytes); for example, /Length 5
    // requires the body to be data_at + 15 bytes long.
    require(body.size() >= data_at && body.size() - data_at == length + 10 &&
                body.substr(data_at + length) == "\nendstream",
            "PDF stream /Length is not its length");
    if (head.find("/FlateDecode") != std::string_view::npos) {
        Bytes out;
        require(inflate_all(reinterpret_cast<const std::uint8_t*>(body.data() + data_at), length,
                            out),
                "PDF stream does not inflate");
    }
}

}  // namespace

void check_pdf(const Bytes& pdf) {
    const std::string_view s(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    require(s.substr(0, 5) == "%PDF-", "PDF header");
    // The last startxref is the one used, and the text after its number must be exactly the end
    // marker.
    const std::size_t tail = s.rfind("startxref\n");
    require(tail != std::string_view::npos, "PDF without startxref");
    std::size_t at = tail + 10;
    const std::size_t xref = parse_uint(s, at);
    require(s.substr(at) == "\n%%EOF\n", "PDF does not end with %%EOF");
    // A single subsection starting at object 0 is the only layout accepted.
    require(xref < s.size() && s.substr(xref, 7) == "xref\n0 ", "startxref does not point at xref");
    at = xref + 7;
    const std::size_t count = parse_uint(s, at);
    require(count >= 1 && s.substr(at, 1) == "\n", "PDF xref subsection");
    ++at;
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < count; ++i) {
        // Each entry is 20 bytes: a 10-digit offset, a space, a generation number that is not
        // checked, and " n \n", or " f \n" for the free entry 0.
        require(at + 20 <= s.size(), "PDF xref cut short");
        const std::string_view entry = s.substr(at, 20);
        require(entry.substr(10, 1) == " " && entry.substr(16, 4) == (i ? " n \n" : " f \n"),
                "PDF xref entry");
        if (i > 0) {
            std::size_t digit = 0;
            offsets.push_back(parse_uint(entry, digit));
            // The offset must fill all 10 digits before the space.
            require(digit == 10, "PDF xref offset");
        }
        at += 20;
    }
    require(s.substr(at, 8) == "trailer\n", "PDF trailer");
    // Entry i names object i + 1, and each object runs up to the next offset (the last one up to
    // xref), so objects must appear in the file in table order.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::string head = std::to_string(i + 1) + " 0 obj\n";
        require(offsets[i] < xref && s.substr(offsets[i], head.size()) == head,
                "PDF xref offset does not point at its object");
        const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : xref;
        require(end > offsets[i] + head.size(), "PDF objects out of order");
        const std::string_view object = s.substr(offsets[i], end - offsets[i]);
        require(object.size() >= head.size() + 8 &&
                    object.substr(object.size() - 8) == "\nendobj\n",
                "PDF object does not end with endobj");
        // The body passed on lies between the "N 0 obj\n" head and the "\nendobj\n" tail.
        check_object_body(object.substr(head.size(), object.size() - head.size() - 8));
    }
}

}  // namespace corvanth::fuzz
