// glimmerdraw-ico --list of a picture.
#include "cli/cli_colour.h"

#include "codecs/image_decoders.h"
#include "codecs/sniff.h"
#include "colour/colour.h"
#include "fileio/printable_text.h"
#include "open_save/open_save.h"

namespace glimmer {

namespace {

// The signatures of the pictures lie in their first bytes.
constexpr qint64 kPictureSniffBytes = 64;

// Picks the header reader for `format`. Null means there is none, and list_picture takes that as
// its cue to decode the picture instead, so a format added here needs no other change to its
// reading there.
bool (*info_reader(ImageFormat format))(const QByteArray&, PictureInfo*, DecodeProblem*) {
    switch (format) {
        case ImageFormat::Png:
            return read_png_info;
        case ImageFormat::Jpeg:
            return read_jpeg_info;
        case ImageFormat::Bmp:
            return read_bmp_info;
        default:
            return nullptr;
    }
}

}  // namespace

bool is_picture_input(InputFile& file) {
    // peek leaves the bytes in the device, so they are still there when list_picture reads the
    // file. A file shorter than 64 bytes just yields what it has.
    const ImageFormat format = sniff_format(file.device().peek(kPictureSniffBytes));
    return format == ImageFormat::Png || format == ImageFormat::Jpeg || format == ImageFormat::Bmp ||
           format == ImageFormat::Gif;
}

// Expects a file that is_picture_input accepted. Messages go to `err` and end in status 1; the
// line on `out` is written last, so a failed listing prints nothing there.
int list_picture(InputFile& file, QTextStream& out, QTextStream& err) {
    const FileResult<QByteArray> input = file.read_all();
    if (!input) {
        err << "glimmerdraw-ico: " << printable_text(name_open_error(file.path(), input.problem().describe())) << '\n';
        return 1;
    }
    const QByteArray& data = *input;
    const ImageFormat format = sniff_format(data);
    PictureInfo info;
    if (const auto read_info = info_reader(format)) {
        DecodeProblem problem;
        if (!read_info(data, &info, &problem)) {
            err << "glimmerdraw-ico: " << printable_text(name_open_error(file.path(), describe(problem))) << '\n';
            return 1;
        }
    } else {
        // GIF: the first image, decoded (GIF says nothing of colours).
        const DecodedImages decoded = decode_image_data(data);
        if (!decoded.ok()) {
            err << "glimmerdraw-ico: " << printable_text(name_open_error(file.path(), decoded.error)) << '\n';
            return 1;
        }
        info.width = decoded.images.front().width();
        info.height = decoded.images.front().height();
    }
    // "GIF" is the fallthrough, so the label is right only while the caller has ruled out other
    // formats.
    const char* const name = format == ImageFormat::Png    ? "PNG"
                             : format == ImageFormat::Jpeg ? "JPEG"
                             : format == ImageFormat::Bmp  ? "BMP"
                                                           : "GIF";
    // For a GIF, info.colour is still as PictureInfo constructs it. Empty words are printed as
    // "sRGB": a 48 by 32 PNG with nothing to say gives 1, 48x32, PNG, sRGB, separated by tabs.
    const QString colours = colour_outcome(info.colour).words();
    out << 1 << '\t' << info.width << 'x' << info.height << '\t' << name << '\t'
        << printable_text(colours.isEmpty() ? QStringLiteral("sRGB") : colours) << '\n';
    return 0;
}

}  // namespace glimmer
