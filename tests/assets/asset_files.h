#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reading the committed pictures as the editor sees them: the manifest's lines and the
// decoded pixels of each PNG.
namespace AssetFiles {

struct Rgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The editor matches colour keys after truncating to RGB565.
constexpr std::uint16_t ToRgb565(Rgb c) {
    return static_cast<std::uint16_t>(((c.R >> 3) << 11) | ((c.G >> 2) << 5) | (c.B >> 3));
}

// Delphi TColor: red in the lowest byte.
constexpr Rgb FromTColor(std::uint32_t color) {
    return {static_cast<std::uint8_t>(color & 0xff), static_cast<std::uint8_t>((color >> 8) & 0xff),
            static_cast<std::uint8_t>((color >> 16) & 0xff)};
}

struct ManifestLine {
    std::string List;
    int Index = -1;
    std::string Name;
    int Width = 0;
    int Height = 0;
    bool Transparent = false;
    std::uint32_t TransparentColor = 0;
};

struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Pixels;
    Rgb At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
    friend bool operator==(const Picture&, const Picture&) = default;
};

std::string AssetsDir();
// The committed desktop icon of one size, packaging/icons/mapedit-<size>.png.
std::string AppIconPath(int size);
// Every picture line of a manifest; a malformed line becomes an error message.
std::vector<ManifestLine> ReadManifest(const std::string& path, std::string& error);
// "<list>/<NNN>.png" of a manifest line.
std::string PicturePath(const std::string& assetsDir, const ManifestLine& line);
// Decodes an 8-bit RGB PNG; nullopt with a message for anything else.
std::optional<Picture> ReadPicture(const std::string& path, std::string& error);
// A picture with an alpha channel: the desktop icon, which is not one of the editor's.
struct AlphaPicture {
    struct Pixel {
        Rgb Color;
        std::uint8_t Alpha = 0;
    };
    int Width = 0;
    int Height = 0;
    std::vector<Pixel> Pixels;
    const Pixel& At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
};
// Decodes an 8-bit RGBA PNG; nullopt with a message for anything else.
std::optional<AlphaPicture> ReadAlphaPicture(const std::string& path, std::string& error);
// The chunk types of a PNG file in file order.
std::vector<std::string> ChunkTypes(const std::string& path);
std::optional<std::vector<char>> ReadBytes(const std::string& path);

// The committed manifest and pictures, read once for all tests.
const std::vector<ManifestLine>& Manifest();
const Picture& PictureOf(const ManifestLine& line);
const ManifestLine& Find(const std::string& list, const std::string& name);

} // namespace AssetFiles
