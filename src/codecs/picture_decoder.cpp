// The decoder of each single-picture format.
#include "codecs/image_decoders.h"

namespace glimmer {

PictureDecoder picture_decoder(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return decode_png;
        case ImageFormat::Jpeg:
            return decode_jpeg;
        case ImageFormat::Bmp:
            return decode_bmp;
        case ImageFormat::Gif:
            return decode_gif;
        case ImageFormat::Unknown:
        case ImageFormat::Svg:
        case ImageFormat::Ico:
        case ImageFormat::Icns:
        case ImageFormat::OpenRaster:
        case ImageFormat::GlimmerDocument:
        case ImageFormat::Ani:
        case ImageFormat::Xcursor:
        case ImageFormat::Program:
            break;
    }
    return nullptr;
}

}  // namespace glimmer
