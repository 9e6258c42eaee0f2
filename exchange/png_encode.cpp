/*
 * Encodes images as PNG into a string through libpng, one row at a time. Both public functions go
 * through Encode, which owns the buffers and lends them to WritePng as raw pointers in a TPngJob.
 * A libpng error jumps back into WritePng, which frees libpng's structures and reports failure,
 * and the caller gets an empty result.
 */
#include "exchange/png_encode.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace mapedit {

namespace {

// libpng hands its output over in pieces; the io pointer is the string given to png_set_write_fn.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Passing null instead would make libpng use its default flush, which takes the io pointer for a
// FILE.
void FlushNothing(png_structp) {}

// libpng requires that an error handler does not return. The jump lands at the setjmp in WritePng,
// and the message is dropped.
[[noreturn]] void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

} // namespace

namespace {

// Everything libpng may jump out of, kept apart from the C++ objects it must not skip over.
struct TPngJob {
    int Width;
    int Height;
    int ColourType;
    // Null unless the image has a palette. The pointers in this struct are borrowed and must
    // outlive the WritePng call.
    const png_color* Palette;
    int PaletteSize;
    int Level;
    int Filters;
    const TPngRowFill* FillRow;
    std::uint8_t* Row;
    std::string* Out;
};

// Kept out of line so that the jump stays within a frame holding only plain pointers and numbers.
// png and info are set before setjmp and not changed until they are destroyed, so their values
// still hold after a jump.
[[gnu::noinline]] bool WritePng(const TPngJob& job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures: the destroy call accepts a null png as well as a null info.
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job.Out, AppendPngBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.Width),
                 static_cast<png_uint_32>(job.Height), 8, job.ColourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job.Palette) {
        png_set_PLTE(png, info, job.Palette, job.PaletteSize);
    }
    png_set_compression_level(png, job.Level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, job.Filters);
    png_write_info(png, info);
    // Rows are requested once each, from top to bottom, into the same buffer. RenderMapPng relies
    // on that order to reuse a painted row.
    for (int y = 0; y < job.Height; ++y) {
        (*job.FillRow)(y, job.Row);
        png_write_row(png, job.Row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// channels 1 is a palette image.
std::optional<std::string> Encode(int width, int height, int channels,
                                  const std::vector<std::uint8_t>& palette,
                                  const TPngRowFill& fillRow, int level) {
    std::string out;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * channels);
    // Three bytes make one colour, so 768 palette bytes give 256 entries.
    std::vector<png_color> colours(palette.size() / 3);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    }
    const int colourType = channels == 1   ? PNG_COLOR_TYPE_PALETTE
                           : channels == 4 ? PNG_COLOR_TYPE_RGBA
                                           : PNG_COLOR_TYPE_RGB;
    // Adaptive filtering tries every filter on every row: worth it for the small tileset
    // picture, not at the fast levels, and rarely for palette images.
    const int filters = level <= 3 || channels == 1 ? PNG_FILTER_NONE : PNG_ALL_FILTERS;
    const TPngJob job{width,
                      height,
                      colourType,
                      channels == 1 ? colours.data() : nullptr,
                      static_cast<int>(colours.size()),
                      level,
                      filters,
                      &fillRow,
                      row.data(),
                      &out};
    // After a failure out may hold the start of a PNG, so it is dropped.
    if (!WritePng(job)) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<std::string> EncodePng(int width, int height, int channels,
                                     const TPngRowFill& fillRow, int level) {
    return Encode(width, height, channels, {}, fillRow, level);
}

std::optional<std::string> EncodePalettePng(int width, int height,
                                            const std::vector<std::uint8_t>& palette,
                                            const TPngRowFill& fillRow, int level) {
    return Encode(width, height, 1, palette, fillRow, level);
}

} // namespace mapedit
