/*
 * Builds the picture lists from files held in memory: a manifest with one picture per line, and
 * the PNG files it leads to. LoadPictureSet checks a line, works out the file's path, has
 * DecodePng turn the bytes into RGB565 pixels and adds the result to the list the line names.
 * Errors inside libpng jump back to DecodePng, which turns them into an exception. A bad line or
 * picture ends the whole load with TPictureLoadError, so no half-filled set is handed out.
 */
#include "draw/picture_loader.h"

#include <png.h>

#include <charconv>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace mapedit {

namespace {

// The read position over bytes it does not own; ReadPngBytes gets it through libpng's io pointer.
struct TPngReader {
    const unsigned char* Data;
    std::size_t Size;
    std::size_t Offset;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<TPngReader*>(png_get_io_ptr(png));
    if (reader->Offset + length > reader->Size) {
        png_error(png, "truncated PNG data");
    }
    std::memcpy(out, reader->Data + reader->Offset, length);
    reader->Offset += length;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        // Two tabs in a row give an empty field, and the views point into the line's own text.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

long long ParseNumber(std::string_view text, const std::string& context) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit and still succeeds, so the end is
    // checked too: 12x is refused. An empty field and a number too big for long long fail through
    // error.
    if (error != std::errc() || end != text.data() + text.size()) {
        throw TPictureLoadError("Bad number '" + std::string(text) + "' in " + context);
    }
    return value;
}

// libpng reports through these; the loader turns a failure into its own message naming the
// picture, so libpng's words are not printed.
[[noreturn]] void PngError(png_structp png, png_const_charp) {
    // Goes back to the setjmp in DecodePng, which frees the libpng structures and throws.
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

} // namespace

std::vector<std::uint16_t> DecodePng(const unsigned char* data, std::size_t size, int& width,
                                     int& height, const std::string& what) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        throw TPictureLoadError("Picture " + what + " is not a PNG file");
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw TPictureLoadError("Out of memory decoding picture " + what);
    }
    // These are built before setjmp, so the jump back passes over no destructor of theirs.
    TPngReader reader{data, size, 0};
    std::vector<std::uint16_t> pixels;
    std::vector<png_byte> rgb;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw TPictureLoadError("Picture " + what + " does not decode");
    }
    // Reading starts at offset 0: the signature check above took nothing from the reader, and
    // libpng reads those bytes itself.
    png_set_read_fn(png, &reader, ReadPngBytes);
    png_read_info(png, info);
    // These requests bring gray, palette, 16-bit and alpha images to three bytes a pixel. They
    // must come before png_read_update_info, which makes the channel query below tell the
    // converted layout.
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // The limits keep the buffer to 4096 * 4096 * 3 bytes, 48 MiB, and three channels are what the
    // row arithmetic below counts on.
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || png_get_channels(png, info) != 3) {
        png_error(png, "unexpected image layout");
    }
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) {
        rows[y] = rgb.data() + static_cast<std::size_t>(y) * w * 3;
    }
    png_read_image(png, rows.data());
    // Reads on to the PNG's end chunk, so a file cut off after its pixels fails as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    width = static_cast<int>(w);
    height = static_cast<int>(h);
    pixels.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = ToRgb565(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    }
    return pixels;
}

TPictureSet LoadPictureSet(std::span<const TEmbeddedFile> files) {
    std::map<std::string_view, const TEmbeddedFile*> byPath;
    for (const TEmbeddedFile& file : files) {
        // Of two files with one path the later one stands.
        byPath[file.Path] = &file;
    }
    const auto manifest = byPath.find("manifest.txt");
    if (manifest == byPath.end()) {
        throw TPictureLoadError("The picture manifest is missing from the embedded set");
    }
    TPictureSet set;
    const std::string_view text(reinterpret_cast<const char*>(manifest->second->Data),
                                manifest->second->Size);
    std::size_t lineStart = 0;
    int lineNumber = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = text.size();
        }
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // After a last line with no newline this is one past the end, which ends the loop.
        lineStart = lineEnd + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string context = "manifest line " + std::to_string(lineNumber);
        const auto fields = SplitTabs(line);
        if (fields.size() != 7) {
            throw TPictureLoadError("Malformed " + context);
        }
        TPictureList* list = fields[0] == "ItemList"        ? &set.ItemList
                             : fields[0] == "DXImageCursor" ? &set.DXImageCursor
                             : fields[0] == "DXImage"       ? &set.DXImage
                                                            : nullptr;
        if (!list) {
            throw TPictureLoadError("Unknown picture list in " + context);
        }
        const long long index = ParseNumber(fields[1], context);
        const std::string name(fields[2]);
        const long long width = ParseNumber(fields[3], context);
        const long long height = ParseNumber(fields[4], context);
        const long long transparent = ParseNumber(fields[5], context);
        const long long color = ParseNumber(fields[6], context);
        // Within a list the indexes must run 0, 1, 2 without a gap, so that Item(index) is the
        // picture of that line. Lines of different lists may be mixed.
        if (index != static_cast<long long>(list->Count())) {
            throw TPictureLoadError("Picture '" + name + "' is out of list order in " + context);
        }
        char path[64];
        // Index 7 of DXImage gives DXImage/007.png. Even 19 digits after the longest list name fit
        // in 64 bytes.
        std::snprintf(path, sizeof path, "%s/%03lld.png", list->Name().c_str(), index);
        const std::string what = "'" + name + "' (" + path + ")";
        const auto file = byPath.find(path);
        if (file == byPath.end()) {
            throw TPictureLoadError("Picture " + what + " is missing from the embedded set");
        }
        int decodedWidth = 0;
        int decodedHeight = 0;
        auto pixels =
            DecodePng(file->second->Data, file->second->Size, decodedWidth, decodedHeight, what);
        if (decodedWidth != width || decodedHeight != height) {
            throw TPictureLoadError("Picture " + what + " is " + std::to_string(decodedWidth) +
                                    " x " + std::to_string(decodedHeight) + ", expected " +
                                    std::to_string(width) + " x " + std::to_string(height));
        }
        list->Add(TPicture(name, decodedWidth, decodedHeight, transparent != 0,
                           static_cast<TColor>(color), std::move(pixels)));
    }
    return set;
}

const TPictureSet& EmbeddedPictures() {
    // If loading throws, the static stays unset and the next call tries again.
    static const TPictureSet pictures = LoadPictureSet(EmbeddedAssets());
    return pictures;
}

} // namespace mapedit
