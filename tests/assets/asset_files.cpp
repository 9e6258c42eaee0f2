/*
 * Locates the asset and icon folders through paths fixed at build time, parses the tab-separated
 * manifest and decodes PNG files through libpng. A manifest line leads to its picture by list name
 * and index, and both the parsed manifest and each decoded picture are kept in function-local
 * statics for the rest of the run. The plain readers report failure through an error string or an
 * empty result, while the cached lookups built on them throw, so a test can use their references
 * without checking.
 */
#include "asset_files.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace AssetFiles {

std::string AssetsDir() {
    return ASSETS_DIR;
}

std::string AppIconPath(int size) {
    return std::string(APP_ICONS_DIR) + "/mapedit-" + std::to_string(size) + ".png";
}

// The error is written only on failure and never cleared, so pass it in empty. Lines parsed before
// a bad one are still returned, which means the error, not the size of the result, tells whether
// the read succeeded.
std::vector<ManifestLine> ReadManifest(const std::string& path, std::string& error) {
    std::vector<ManifestLine> lines;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return lines;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (text.empty() || text[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::string field;
        std::istringstream split(text);
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        // The split yields no field after a final tab, so a line whose seventh column is empty has
        // six fields and is rejected here.
        if (fields.size() != 7 || (fields[5] != "0" && fields[5] != "1")) {
            error = "malformed manifest line " + std::to_string(number) + ": " + text;
            return lines;
        }
        ManifestLine line;
        line.List = fields[0];
        line.Index = std::stoi(fields[1]);
        line.Name = fields[2];
        line.Width = std::stoi(fields[3]);
        line.Height = std::stoi(fields[4]);
        line.Transparent = fields[5] == "1";
        line.TransparentColor = static_cast<std::uint32_t>(std::stoul(fields[6]));
        lines.push_back(line);
    }
    return lines;
}

std::string PicturePath(const std::string& assetsDir, const ManifestLine& line) {
    char file[16];
    // Index 7 becomes "007.png"; the zero padding is part of the name on disk.
    std::snprintf(file, sizeof file, "%03d.png", line.Index);
    return assetsDir + "/" + line.List + "/" + file;
}

namespace {

// Reads a PNG whose stored format must be exactly `format` into a picture of that layout.
template <typename TPictureType>
std::optional<TPictureType> ReadPng(const std::string& path, png_uint_32 format,
                                    const char* formatName, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return std::nullopt;
    }
    // After the header is read, format describes the file itself. Comparing it instead of
    // overwriting it keeps libpng from converting, so a palette, grey or 16-bit file is refused
    // rather than quietly turned into the wanted layout.
    if (image.format != format) {
        png_image_free(&image);
        error = path + ": stored format is not " + formatName;
        return std::nullopt;
    }
    TPictureType picture;
    picture.Width = static_cast<int>(image.width);
    picture.Height = static_cast<int>(image.height);
    // libpng writes straight into this buffer, so it needs its full size first. The row stride of
    // 0 below means tightly packed rows, top row first, which is the layout At() indexes.
    picture.Pixels.resize(static_cast<size_t>(picture.Width * picture.Height));
    if (!png_image_finish_read(&image, nullptr, picture.Pixels.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

} // namespace

std::optional<Picture> ReadPicture(const std::string& path, std::string& error) {
    // The stored format must be plain RGB: no alpha channel, no palette.
    return ReadPng<Picture>(path, PNG_FORMAT_RGB, "8-bit RGB", error);
}

std::optional<AlphaPicture> ReadAlphaPicture(const std::string& path, std::string& error) {
    // Padding inside Pixel would shift every pixel after the first; Color before Alpha matches the
    // R, G, B, A byte order.
    static_assert(sizeof(AlphaPicture::Pixel) == 4, "pixels are read as packed RGBA");
    return ReadPng<AlphaPicture>(path, PNG_FORMAT_RGBA, "8-bit RGBA", error);
}

// An empty file gives an empty vector, and only a file that cannot be opened gives nullopt.
std::optional<std::vector<char>> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<char>((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
}

std::vector<std::string> ChunkTypes(const std::string& path) {
    std::vector<std::string> types;
    const auto bytes = ReadBytes(path);
    if (!bytes || bytes->size() < 8)
        return types;
    // The chunks start after the 8-byte PNG signature, which is skipped without being compared.
    size_t at = 8;
    while (at + 8 <= bytes->size()) {
        const auto b = [&](size_t i) {
            // Going through unsigned char stops bytes of 0x80 and above from being sign-extended
            // into the length.
            return static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[i]));
        };
        const std::uint32_t length =
            (b(at) << 24) | (b(at + 1) << 16) | (b(at + 2) << 8) | b(at + 3);
        types.emplace_back(bytes->data() + at + 4, 4);
        // The 12 covers the length, type and CRC fields of 4 bytes each. An IHDR at 8 with 13 data
        // bytes puts the next chunk at 33.
        at += 12 + length;
    }
    return types;
}

const std::vector<ManifestLine>& Manifest() {
    // If the initialiser throws, the static stays unset and the next call reads the file again.
    static const std::vector<ManifestLine> lines = [] {
        std::string error;
        auto read = ReadManifest(AssetsDir() + "/manifest.txt", error);
        if (!error.empty())
            throw std::runtime_error(error);
        return read;
    }();
    return lines;
}

const Picture& PictureOf(const ManifestLine& line) {
    // Inserting into a std::map does not move its other elements, so references handed out earlier
    // stay valid as the cache grows.
    static std::map<std::string, Picture> cache;
    const std::string path = PicturePath(AssetsDir(), line);
    auto found = cache.find(path);
    if (found == cache.end()) {
        std::string error;
        auto picture = ReadPicture(path, error);
        if (!picture)
            throw std::runtime_error(error);
        found = cache.emplace(path, std::move(*picture)).first;
    }
    return found->second;
}

// Returns the first match in manifest order, as a reference into the static list.
const ManifestLine& Find(const std::string& list, const std::string& name) {
    for (const ManifestLine& line : Manifest())
        if (line.List == list && line.Name == name)
            return line;
    throw std::runtime_error("no picture " + list + "/" + name + " in the manifest");
}

} // namespace AssetFiles
