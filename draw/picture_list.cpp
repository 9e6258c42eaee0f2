/*
 * Cuts a picture into runs of drawn pixels once, when it is made, so that drawing copies whole
 * runs and tests no pixel against the key colour. A list finds pictures by folded name: Add stores
 * the name in lower case, and TryFind folds the name it is given before looking it up. TryFind has
 * a short route over a stack buffer and a general one for other UTF-8 text. Both must give the
 * same bytes for a name, or a lookup would miss a picture that is there.
 */
#include "draw/picture_list.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace mapedit {

TPicture::TPicture(std::string name, int width, int height, bool transparent,
                   TColor transparentColor, std::vector<std::uint16_t> pixels)
    : m_name(std::move(name)), m_width(width), m_height(height), m_transparent(transparent),
      m_transparentColor(transparentColor), m_pixels(std::move(pixels)) {
    // Pixel indexes m_pixels with no range check, so the count must fit the size exactly.
    assert(m_pixels.size() == static_cast<std::size_t>(width) * height &&
           "picture pixels do not match its size");
    // The comparison is made in 16 bits, so colours that differ from the key only in bits lost by
    // the conversion are left out too.
    const std::uint16_t key = ToRgb565(transparentColor);
    for (int y = 0; y < m_height; ++y) {
        int x = 0;
        while (x < m_width) {
            // An opaque picture skips nothing here and gets one run per row. In a row K A A K B,
            // with K the key, the runs are start 1, length 2 and start 4, length 1.
            while (x < m_width && m_transparent && Pixel(x, y) == key) {
                ++x;
            }
            const int start = x;
            while (x < m_width && !(m_transparent && Pixel(x, y) == key)) {
                ++x;
            }
            if (x > start) {
                m_spans.push_back({static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(start),
                                   static_cast<std::uint16_t>(x - start)});
            }
        }
    }
}

void TPicture::Draw(TBackBuffer& buffer, int x, int y, int frame) const {
    if (frame != 0) {
        return;
    }
    Draw(buffer.View(), x, y);
}

void TPicture::Draw(const TPixelView& view, int x, int y) const {
    ForEachDrawnRun(view.Width, view.Height, x, y,
                    [&](int row, int left, const std::uint16_t* pixels, int length) {
                        std::memcpy(view.Row(row) + left, pixels,
                                    static_cast<std::size_t>(length) * sizeof(std::uint16_t));
                    });
}

namespace {

// True for text of ASCII and two-byte Cyrillic letters only, which FoldIntoBuffer handles.
bool IsPlainAsciiOrCyrillic(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            continue;
        }
        // Lead bytes D0 and D1 cover U+0400..U+047F. A letter cut off at the end also goes to the
        // general route, which keeps stray bytes.
        if ((c != 0xD0 && c != 0xD1) || i + 1 >= name.size() ||
            (static_cast<unsigned char>(name[i + 1]) & 0xC0) != 0x80) {
            return false;
        }
        ++i;
    }
    return true;
}

// FoldCase for IsPlainAsciiOrCyrillic text, into a buffer at least as long as the name.
std::string_view FoldIntoBuffer(std::string_view name, char* buffer) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            buffer[n++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            continue;
        }
        // U+0400..U+047F as two bytes: lower-case the code point, write it back.
        char32_t code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(name[++i]) & 0x3F);
        // These ranges must agree with FoldCodePoint. The lead byte can change: U+0420 (D0 A0)
        // becomes U+0440 (D1 80).
        if (code >= 0x410 && code <= 0x42F) {
            code += 0x20;
        } else if (code >= 0x400 && code <= 0x40F) {
            code += 0x50;
        } else if (code >= 0x460 && code <= 0x47F && code % 2 == 0) {
            code += 1;
        }
        // The code stays below U+0480, so two bytes are enough and the result is as long as the
        // name.
        buffer[n++] = static_cast<char>(0xC0 | (code >> 6));
        buffer[n++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    return {buffer, n};
}

} // namespace

void TPictureList::Add(TPicture picture) {
    // The index is the size before the push, and the name is read before the picture is moved. A
    // second picture whose name folds the same is not entered here: TryFind keeps giving the
    // first, and the later one is reached through Item.
    m_byFoldedName.emplace(FoldCase(picture.Name()), m_items.size());
    m_items.push_back(std::move(picture));
}

const TPicture* TPictureList::TryFind(std::string_view name) const {
    // Names are short: a stack buffer holds the folded name of every picture the editor has.
    char buffer[64];
    std::string_view folded;
    std::string longName;
    // Twice the length must fit, so names of up to 32 bytes can take the stack route, 16 Cyrillic
    // letters for instance.
    if (name.size() * 2 <= sizeof buffer && IsPlainAsciiOrCyrillic(name)) {
        folded = FoldIntoBuffer(name, buffer);
    } else {
        FoldCaseInto(name, longName);
        folded = longName;
    }
    const auto found = m_byFoldedName.find(folded);
    // The pointer leads into m_items, and an Add that makes the vector grow invalidates it.
    return found == m_byFoldedName.end() ? nullptr : &m_items[found->second];
}

const TPicture& TPictureList::Find(std::string_view name) const {
    if (const TPicture* picture = TryFind(name)) {
        return *picture;
    }
    throw TImageNotFound(std::string(name));
}

namespace {

char32_t FoldCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return c + 0x20;
    }
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2)) {
        return c + 0x20; // Latin-1 and Greek capitals
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20; // Cyrillic А..Я
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50; // Cyrillic Ѐ..Џ (Ё among them)
    }
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) &&
        c % 2 == 0) {
        return c + 1; // paired extended Cyrillic letters
    }
    // In this stretch the capitals are the odd code points: U+04C1 becomes U+04C2.
    if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 1) {
        return c + 1;
    }
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string FoldCase(std::string_view utf8) {
    std::string out;
    FoldCaseInto(utf8, out);
    return out;
}

void FoldCaseInto(std::string_view utf8, std::string& out) {
    // utf8 must not view into out, whose text is dropped here before utf8 is read.
    out.clear();
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
        if (length == 0 || i + length > utf8.size()) {
            out.push_back(static_cast<char>(lead)); // not UTF-8: keep the byte as it is
            ++i;
            continue;
        }
        // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Only the lead is passed over, so the next byte gets its own turn: D0 41 comes out as D0
        // 61.
        if (!valid) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        AppendUtf8(out, FoldCodePoint(c));
        i += static_cast<std::size_t>(length);
    }
}

} // namespace mapedit
