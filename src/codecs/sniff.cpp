// Formats by their signatures, one list.
#include "codecs/sniff.h"

#include <string>
#include <string_view>

#include "codecs/bitmap_format.h"
#include "codecs/byte_view.h"
#include "codecs/icns_format.h"
#include "codecs/ico_format.h"
#include "codecs/png_format.h"
#include "codecs/program_format.h"
#include "codecs/riff_format.h"
#include "codecs/xcursor_format.h"
#include "codecs/zip_format.h"
#include "svg/common/svg_checks.h"

namespace glimmer {

namespace {

// The most text of an SVGZ that recognition inflates.
constexpr qint64 kSvgRecognitionBytes = 1024 * 1024;

std::string_view view(const QByteArray& data) {
    return {data.constData(), size_t(data.size())};
}

}  // namespace

bool starts_like_svg(const QByteArray& data) {
    namespace checks = svg_checks;
    if (!checks::is_gzip(view(data))) return checks::find_root(view(data)) == checks::Root::Svg;
    // SVGZ: decided by the start of its text. Text that is still in its prolog after the
    // first megabyte goes to the renderer, which reads all of it.
    std::string text;
    const checks::Inflated inflated = checks::inflate_gzip(view(data), kSvgRecognitionBytes, &text);
    const checks::Root root = checks::find_root(text);
    return root == checks::Root::Svg || (root == checks::Root::NeedMore && inflated == checks::Inflated::OverCap);
}

bool could_start_svg(const QByteArray& head) {
    namespace checks = svg_checks;
    return checks::is_gzip(view(head)) || checks::find_root(view(head)) == checks::Root::NeedMore;
}

bool starts_like_ico(const QByteArray& data) {
    return starts_like_ico(ByteView(data));
}

bool starts_like_ico(const ByteView& v) {
    quint16 reserved = 1, type = 0, count = 0;
    // A directory of no images is no icon: other data (some TGA files) starts the same way.
    return v.u16(ico::header::kReserved, &reserved) && v.u16(ico::header::kType, &type) &&
           v.u16(ico::header::kCount, &count) && reserved == 0 &&
           (type == ico::kTypeIcon || type == ico::kTypeCursor) && count > 0;
}

bool starts_like_icns(const QByteArray& data) {
    return icns::starts_with_magic(ByteView(data));
}

bool starts_like_zip_of(const QByteArray& data, std::string_view mimetype) {
    namespace local = zip::local;
    const ByteView v(data);
    quint32 signature = 0, stored_size = 0;
    quint16 flags = 0, method = 0, name_length = 0, extra_length = 0;
    if (!v.u32(local::kSignatureAt, &signature) || signature != local::kSignature || !v.u16(local::kFlags, &flags) ||
        !v.u16(local::kMethod, &method) || !v.u32(local::kCompressedSize, &stored_size) ||
        !v.u16(local::kNameLength, &name_length) || !v.u16(local::kExtraLength, &extra_length))
        return false;
    constexpr std::string_view kName = "mimetype";
    const qint64 content = local::kName + name_length + extra_length;
    // A writer that streams may give the size after the data instead (a data descriptor).
    const bool sized = stored_size == mimetype.size() || ((flags & zip::kFlagDataDescriptor) && stored_size == 0);
    return method == zip::kStored && !(flags & zip::kFlagEncrypted) && sized && name_length == kName.size() &&
           v.has(local::kName, name_length) && view(data).substr(local::kName, name_length) == kName &&
           v.has(content, qint64(mimetype.size())) && view(data).substr(size_t(content), mimetype.size()) == mimetype;
}

bool starts_like_ani(const QByteArray& data) {
    return data.startsWith(riff::kRiffId) && data.mid(riff::list::kForm, 4) == ani::kForm;
}

bool starts_like_xcursor(const QByteArray& data) {
    const ByteView v(data);
    quint32 magic = 0, header_size = 0;
    return v.u32(xcursor::header::kMagic, &magic) && v.u32(xcursor::header::kHeaderSize, &header_size) &&
           magic == xcursor::kMagic && header_size >= xcursor::header::kSize;
}

bool starts_like_png(const QByteArray& data) {
    return png::starts_with_signature(ByteView(data));
}

bool starts_like_jpeg(const QByteArray& data) {
    return data.size() >= 3 && uchar(data[0]) == 0xff && uchar(data[1]) == 0xd8 && uchar(data[2]) == 0xff;
}

bool starts_like_bmp(const QByteArray& data) {
    const ByteView v(data);
    quint32 header_size = 0;
    return data.startsWith("BM") && v.u32(bmp::file_header::kSize + bmp::info::kHeaderSize, &header_size) &&
           (header_size == bmp::core::kSize || (header_size >= 16 && header_size <= 1024));
}

bool starts_like_gif(const QByteArray& data) {
    return data.startsWith("GIF87a") || data.startsWith("GIF89a");
}

bool starts_like_program(const QByteArray& data) {
    const ByteView v(data);
    quint32 header = 0;
    if (!data.startsWith(QByteArray(mz::kMagic, 2)) || !v.u32(mz::kNewHeader, &header)) return false;
    const QByteArrayView at = QByteArrayView(data).sliced(std::min<qsizetype>(header, data.size()));
    return at.startsWith(QByteArrayView(pe::kSignature, 4)) || at.startsWith(QByteArrayView(ne::kSignature, 2));
}

bool starts_like_resource_file(const QByteArray& data) {
    return data.startsWith(QByteArrayView(reinterpret_cast<const char*>(res::kFileStart), sizeof res::kFileStart));
}

QString not_an_icon_sentence(ImageFormat format) {
    const auto picture = [](const char* name) {
        return QStringLiteral("The file is %1 picture, not an icon or cursor file.").arg(QLatin1StringView(name));
    };
    const auto other = [](const char* what) {
        return QStringLiteral("The file is %1, not an ICO, CUR or ICNS file.").arg(QLatin1StringView(what));
    };
    switch (format) {
        case ImageFormat::Unknown:
            break;
        case ImageFormat::Svg:
            return picture("an SVG");
        case ImageFormat::Png:
            return picture("a PNG");
        case ImageFormat::Jpeg:
            return picture("a JPEG");
        case ImageFormat::Bmp:
            return picture("a BMP");
        case ImageFormat::Gif:
            return picture("a GIF");
        case ImageFormat::OpenRaster:
            return other("an OpenRaster document");
        case ImageFormat::GlimmerDocument:
            return other("a Glimmerdraw document");
        case ImageFormat::Ani:
            return other("an animated cursor (ANI)");
        case ImageFormat::Xcursor:
            return other("an X11 cursor");
        case ImageFormat::Program:
            return other("a Windows program, library or resource file");
        case ImageFormat::Ico:
        case ImageFormat::Icns:
            return QStringLiteral("The file is not an icon or cursor file.");
    }
    return QStringLiteral("The file is not in an image format that can be read.");
}

ImageFormat sniff_format(const QByteArray& data) {
    if (starts_like_svg(data)) return ImageFormat::Svg;
    if (starts_like_ico(data)) return ImageFormat::Ico;
    if (starts_like_icns(data)) return ImageFormat::Icns;
    if (starts_like_zip_of(data, kOpenRasterMimetype)) return ImageFormat::OpenRaster;
    if (starts_like_zip_of(data, kGlimmerDocumentMimetype)) return ImageFormat::GlimmerDocument;
    if (starts_like_ani(data)) return ImageFormat::Ani;
    if (starts_like_xcursor(data)) return ImageFormat::Xcursor;
    if (starts_like_png(data)) return ImageFormat::Png;
    if (starts_like_jpeg(data)) return ImageFormat::Jpeg;
    if (starts_like_bmp(data)) return ImageFormat::Bmp;
    if (starts_like_gif(data)) return ImageFormat::Gif;
    if (starts_like_program(data) || starts_like_resource_file(data)) return ImageFormat::Program;
    return ImageFormat::Unknown;
}

}  // namespace glimmer
