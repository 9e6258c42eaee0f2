/*
 * Writes pixel data to PNG files through libpng. Both public functions reduce their input to a
 * flat array of 8-bit samples and pass it to one shared writer, which differs only in the number
 * of channels. Failures come back as message strings.
 */
#include "png_file.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>

// WritePng reinterprets its pixel vector as bytes, so padding in Rgb would shift every sample
// after the first pixel.
static_assert(sizeof(Rgb) == 3, "pixels are handed to libpng as packed RGB triples");

namespace {

// Writes rows of packed 8-bit samples, 'channels' per pixel (3: RGB, 4: RGBA), with
// nothing but the pixels in the file.
std::string WriteRows(const std::string& path, int width, int height, int channels,
                      const std::uint8_t* samples) {
    // The smart pointer closes the file on each return path, including the libpng failure branch.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return "cannot create " + path;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test covers both allocations, since info is also null when png is.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory writing " + path;
    }
    // The row table is built before setjmp, so a jump back from libpng does not skip its
    // destructor. Row y starts at y * width * channels: with width 32 and 3 channels, row 2 starts
    // at byte 192.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(samples + static_cast<size_t>(y * width * channels));

    // libpng reports errors by jumping back here, so this must precede the calls below that can
    // fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "libpng failed writing " + path;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out late write errors, such as a full disk, which the automatic close
    // would discard.
    if (std::fflush(file.get()) != 0)
        return "cannot write " + path;
    return {};
}

} // namespace

// The vector must hold at least width * height pixels, because rows are addressed from these two
// numbers alone.
std::string WritePng(const std::string& path, int width, int height,
                     const std::vector<Rgb>& pixels) {
    return WriteRows(path, width, height, 3, reinterpret_cast<const std::uint8_t*>(pixels.data()));
}

std::string WritePngWithAlpha(const std::string& path, const Canvas& canvas) {
    std::vector<std::uint8_t> samples;
    samples.reserve(static_cast<size_t>(canvas.Width() * canvas.Height() * 4));
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const bool painted = canvas.IsSet(x, y);
            // The colour is read only for painted pixels; the others get a fixed value.
            const Rgb c = painted ? canvas.At(x, y) : Rgb{};
            samples.insert(samples.end(), {c.R, c.G, c.B, std::uint8_t(painted ? 255 : 0)});
        }
    return WriteRows(path, canvas.Width(), canvas.Height(), 4, samples.data());
}
