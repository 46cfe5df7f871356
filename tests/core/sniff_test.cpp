// The one format sniffer: each signature names its format, and near misses name none.
#include <gtest/gtest.h>

#include "codecs/sniff.h"
#include "support/bytes.h"
#include "support/ico_builder.h"
#include "support/patterns.h"
#include "support/program_builder.h"

using namespace glimmer;
using namespace glimmer::fixtures;

namespace {

QByteArray with_u16(QByteArray data, int at, quint32 v) {
    set_le16(data, at, v);
    return data;
}

TEST(Sniff, EachSignatureNamesItsFormatAndNearMissesNone) {
    const QImage picture = patterned(8, 8, 4, true);
    const QByteArray ico = make_ico({Entry{png_bytes(picture), 8, 8}});
    const QByteArray bmp = encode_with_qt(picture, "bmp");
    struct Case {
        const char* name;
        QByteArray data;
        ImageFormat format;
    };
    const Case cases[] = {
        {"icon", ico, ImageFormat::Ico},
        {"cursor", with_u16(ico, 2, 2), ImageFormat::Ico},
        {"icon of no images", with_u16(ico, 4, 0), ImageFormat::Unknown},
        {"icon of type 3", with_u16(ico, 2, 3), ImageFormat::Unknown},
        {"icon with reserved 1", with_u16(ico, 0, 1), ImageFormat::Unknown},
        {"png", png_bytes(picture), ImageFormat::Png},
        {"png signature cut short", png_bytes(picture).left(7), ImageFormat::Unknown},
        {"jpeg", encode_with_qt(picture.convertToFormat(QImage::Format_RGB32), "jpeg"), ImageFormat::Jpeg},
        {"bmp", bmp, ImageFormat::Bmp},
        {"BM with a header size no bitmap has", with_u16(bmp, 14, 2000), ImageFormat::Unknown},
        {"gif87a", QByteArray("GIF87a\x01\x00\x01\x00", 10), ImageFormat::Gif},
        {"gif89a", QByteArray("GIF89a\x01\x00\x01\x00", 10), ImageFormat::Gif},
        {"svg", QByteArray("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), ImageFormat::Svg},
        {"other xml", QByteArray("<html/>"), ImageFormat::Unknown},
        {"empty", QByteArray(), ImageFormat::Unknown},
        {"text", QByteArray("GIF87 is not quite it"), ImageFormat::Unknown},
        {"animated cursor", QByteArray("RIFF\x04\0\0\0ACON", 12), ImageFormat::Ani},
        {"RIFF of another form", QByteArray("RIFF\x04\0\0\0WAVE", 12), ImageFormat::Unknown},
        {"X11 cursor", QByteArray("Xcur\x10\0\0\0\0\0\1\0\0\0\0\0", 16), ImageFormat::Xcursor},
        {"X11 cursor of a header too short", QByteArray("Xcur\x0c\0\0\0\0\0\1\0", 12), ImageFormat::Unknown},
        {"pe", make_pe({}), ImageFormat::Program},
        {"ne", make_ne({}), ImageFormat::Program},
        {"resource file", make_res({}), ImageFormat::Program},
        {"a DOS program without a new header", make_pe({}).replace(64, 4, QByteArray("LE\0\0", 4)),
         ImageFormat::Unknown},
        {"MZ pointing past the end", with_u16(make_pe({}), 0x3c, 0xfff0), ImageFormat::Unknown},
        {"a resource file's start cut short", make_res({}).left(12), ImageFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.data.isEmpty() && c.format != ImageFormat::Unknown);
        EXPECT_EQ(sniff_format(c.data), c.format);
    }
}

// The start of a ZIP archive, byte by byte: a local file header for `name` holding `content`
// (stored unless `method` says otherwise), with `extra` bytes of extra field, and a second
// file's header after it.
QByteArray zip_start(const QByteArray& name, const QByteArray& content, quint32 method = 0, int extra = 0,
                     quint32 flags = 0, bool sized = true) {
    QByteArray z;
    le32(z, 0x04034b50);
    le16(z, 20);
    le16(z, flags);
    le16(z, method);
    le32(z, 0);  // time and date
    le32(z, 0);  // crc (not checked by the sniffer)
    le32(z, sized ? quint32(content.size()) : 0);
    le32(z, sized ? quint32(content.size()) : 0);
    le16(z, quint32(name.size()));
    le16(z, quint32(extra));
    z += name + QByteArray(extra, '\0') + content;
    le32(z, 0x04034b50);
    return z;
}

TEST(Sniff, LayeredArchivesAreToldApartByTheirFirstFile) {
    struct Case {
        const char* name;
        QByteArray data;
        ImageFormat format;
    };
    const Case cases[] = {
        {"openraster", zip_start("mimetype", "image/openraster"), ImageFormat::OpenRaster},
        {"our document", zip_start("mimetype", "application/x-glimmerdraw-document"), ImageFormat::GlimmerDocument},
        {"with an extra field", zip_start("mimetype", "image/openraster", 0, 9), ImageFormat::OpenRaster},
        {"sized after the data", zip_start("mimetype", "image/openraster", 0, 0, 0x08, false), ImageFormat::OpenRaster},
        {"mimetype compressed", zip_start("mimetype", "image/openraster", 8), ImageFormat::Unknown},
        {"mimetype encrypted", zip_start("mimetype", "image/openraster", 0, 0, 0x01), ImageFormat::Unknown},
        {"another first file", zip_start("stack.xml", "image/openraster"), ImageFormat::Unknown},
        {"another type", zip_start("mimetype", "application/epub+zip"), ImageFormat::Unknown},
        {"a type with a newline", zip_start("mimetype", "image/openraster\n"), ImageFormat::Unknown},
        {"a longer type with ours at its start", zip_start("mimetype", "image/openrasterx"), ImageFormat::Unknown},
        {"cut inside the type", zip_start("mimetype", "image/openraster").left(45), ImageFormat::Unknown},
        {"cut inside the header", zip_start("mimetype", "image/openraster").left(20), ImageFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sniff_format(c.data), c.format);
    }
}

}  // namespace
