// PNG through libpng, written to memory.
#include "codecs/png_encoder.h"

#include <png.h>

namespace glimmer {

namespace {

void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// libpng reports errors through a long jump; nothing is shown.
void png_failed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

}  // namespace

namespace {

QByteArray encode(const QImage& rgba, bool rgb, const PngColour& colour) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, append_png_bytes, nullptr);
    png_set_compression_level(png, 4);
    png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
    switch (colour.kind) {
        case PngColour::Kind::Untagged:
            break;
        case PngColour::Kind::Srgb:
            png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
            break;
        case PngColour::Kind::Profile:
            png_set_iCCP(png, info, colour.name.constData(), PNG_COMPRESSION_TYPE_BASE,
                         reinterpret_cast<png_const_bytep>(colour.profile.constData()),
                         png_uint_32(colour.profile.size()));
            break;
    }
    png_write_info(png, info);
    if (rgb) png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows of RGBA, written without their alpha
    for (int y = 0; y < rgba.height(); ++y) png_write_row(png, rgba.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

QByteArray encode_png(const QImage& rgba, const PngColour& colour) {
    return encode(rgba, false, colour);
}

QByteArray encode_png_rgb(const QImage& rgba, const PngColour& colour) {
    return encode(rgba, true, colour);
}

}  // namespace glimmer
