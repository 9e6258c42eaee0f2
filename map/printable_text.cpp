#include "map/printable_text.h"

#include <cstddef>
#include <cstdio>

namespace mapedit {

namespace {

// On Windows a backslash separates a path's folders and is never part of a name: shown as it is,
// it cannot be taken for an escape.
#ifdef _WIN32
constexpr bool BackslashIsASeparator = true;
#else
constexpr bool BackslashIsASeparator = false;
#endif

// The length of the UTF-8 sequence at the start of `text` (1-4), or 0 when none starts there:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) {
            return 0;
        }
    }
    return length;
}

} // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text.substr(i));
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string PrintableText(std::string_view text) {
    std::string printable;
    printable.reserve(text.size());
    const auto escape = [&](std::string_view bytes) {
        for (const char c : bytes) {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
            printable += code;
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text.substr(i));
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool c1 =
            length == 2 && lead == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (length == 0) {
            escape(text.substr(i, 1));
            ++i;
            continue;
        }
        if (text[i] == '\\' && !BackslashIsASeparator) {
            printable += "\\\\";
        } else if (lead < 32 || lead == 127 || c1) {
            escape(text.substr(i, length));
        } else {
            printable += text.substr(i, length);
        }
        i += length;
    }
    return printable;
}

} // namespace mapedit
