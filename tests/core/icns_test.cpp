// The ICNS container: the layout we write, element by element; our reader on every element
// kind and on damaged files; Pillow and icns2png reading what we write; our reader on what
// png2icns writes; open, save and the converter with ICNS.
#include <gtest/gtest.h>

#include <zlib.h>
#include <QDir>
#include <QTemporaryDir>

#include "cli/cli.h"
#include "codecs/png_encoder.h"
#include "codecs/sniff.h"
#include "icnsfile/icns.h"
#include "icnsfile/icns_rle.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "support/files.h"
#include "support/icns_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"
#include "support/peers.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

// A frame of each side, random colours with every alpha value (fully transparent pixels keep
// a colour, so that a channel lost on the way shows).
std::vector<QImage> random_frames(const std::vector<int>& sides) {
    // The seed depends on the side, so each size is a different picture and a frame put in the
    // wrong slot shows. The order given is kept; a later test relies on the first being the
    // largest.
    std::vector<QImage> out;
    for (int s : sides) out.push_back(random_rgba(s, s, quint32(500 + s)));
    return out;
}

// The key is the width alone, which is enough for square frames. Of two images with the same width
// the later one stays.
std::map<int, QImage> by_side(const std::vector<QImage>& images) {
    std::map<int, QImage> out;
    for (const QImage& image : images) out[image.width()] = image;
    return out;
}

// The types become `std::string` so that a mismatch prints the two lists as text.
std::vector<std::string> types(const std::vector<IcnsElement>& elements) {
    std::vector<std::string> out;
    for (const IcnsElement& e : elements) out.push_back(e.type.toStdString());
    return out;
}

// A failed decode gives a null image, so a caller can compare the result directly without checking
// for the failure first.
QImage decoded_png(const QByteArray& bytes) {
    ImageCollector collector;
    DecodeProblem problem;
    return decode_png(bytes, collector, &problem) ? collector.image() : QImage();
}

}  // namespace

TEST(IcnsWriter, WritesTheTocAndEveryElementOfTheSidesGiven) {
    // `types` is compared as a whole list, so the order of the elements in the file is tested
    // along with their presence.
    struct Case {
        std::vector<int> sides;
        std::vector<std::string> types;
    };
    // A side can fill more than one slot: 32 gives packed RGB with its mask and also “ic11”, 256
    // gives “ic08” and “ic13”, 512 gives “ic09” and “ic14”. 16 gives only the packed pair.
    const Case cases[] = {
        {{1024, 512, 256, 128, 64, 32, 16},
         {"TOC ", "is32", "s8mk", "il32", "l8mk", "ic07", "ic08", "ic09", "ic10", "ic11", "ic12", "ic13", "ic14"}},
        // 48 has no element of ours: it is left out.
        {{256, 48, 16}, {"TOC ", "is32", "s8mk", "ic08", "ic13"}},
        {{32}, {"TOC ", "il32", "l8mk", "ic11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sides.front());
        const std::vector<QImage> frames = random_frames(c.sides);
        const std::map<int, QImage> frame = by_side(frames);
        const QByteArray file = encode_icns(frames);
        ASSERT_TRUE(file.startsWith("icns"));
        // The length in the file header counts the header's own 8 bytes as well.
        EXPECT_EQ(get_be32(file, 4), quint32(file.size()));
        const std::vector<IcnsElement> elements = icns_elements(file);
        // This must stop the test on a mismatch, because the lines below take the first element
        // for the TOC.
        ASSERT_EQ(types(elements), c.types);
        // The TOC: the type and the whole length of each element after it, in order.
        const QByteArray& toc = elements[0].data;
        // The TOC does not list itself, hence one entry fewer than there are elements. With all
        // seven sides that is 12 entries, 96 bytes.
        ASSERT_EQ(toc.size(), 8 * qsizetype(elements.size() - 1));
        // Element `i` has entry `i - 1`, because the TOC is element 0. The type is in the entry's
        // first four bytes and the length in the other four.
        for (size_t i = 1; i < elements.size(); ++i) {
            EXPECT_EQ(toc.mid(8 * qsizetype(i - 1), 4), elements[i].type);
            EXPECT_EQ(get_be32(toc, 8 * qsizetype(i - 1) + 4), quint32(8 + elements[i].data.size()));
        }
        for (const IcnsElement& e : elements) {
            const QString type = QString::fromLatin1(e.type);
            // A mask is the alpha channel as it is, one byte a pixel and not packed: 256 bytes for
            // 16 and 1024 for 32.
            if (type == "s8mk" || type == "l8mk") {
                const int side = type == "s8mk" ? 16 : 32;
                EXPECT_EQ(e.data, channel(frame.at(side), 3)) << type.toStdString();
            } else if (type.startsWith("ic")) {
                // “ic13” and “ic14” repeat the sides of “ic08” and “ic09”, so the type has to be
                // looked up; the side alone would not tell them apart. `at()` throws on a type
                // that is not in this table.
                static const std::map<QString, int> sides{{"ic07", 128}, {"ic08", 256}, {"ic09", 512}, {"ic10", 1024},
                                                          {"ic11", 32},  {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};
                EXPECT_TRUE(SameRgba(decoded_png(e.data), frame.at(sides.at(type)))) << type.toStdString();
            } else if (type != "TOC ") {
                // Packed RGB never holds PNG and is never exactly 3 bytes a pixel (which reads
                // as unpacked).
                const int side = type == "is32" ? 16 : 32;
                EXPECT_FALSE(e.data.startsWith("\x89PNG")) << type.toStdString();
                // The lengths to avoid are 768 bytes for 16 and 3072 for 32. Packed data of just
                // that length would be taken for plain triples and give wrong colours.
                EXPECT_NE(e.data.size(), 3 * side * side) << type.toStdString();
            }
        }
        // Our reader gives back every image; the PNGs win within their side.
        DecodedImages d = decode_icns(file);
        ASSERT_TRUE(d.ok()) << d.error.toStdString();
        EXPECT_TRUE(d.note.isEmpty());
        // The images are matched by width and not by position, so the order in which the reader
        // returns them is left open.
        for (const QImage& image : d.images) EXPECT_TRUE(SameRgba(image, frame.at(image.width()))) << image.width();
    }
    EXPECT_TRUE(encode_icns({random_rgba(48, 48, 1)}).isEmpty());  // no side that ICNS holds
    EXPECT_TRUE(encode_icns({random_rgba(32, 16, 1)}).isEmpty());  // not square
}

TEST(IcnsWriter, PackedDataOfExactlyThreeBytesAPixelIsPackedOtherwise) {
    // A 16 x 16 picture whose channels pack to 768 bytes with full literals: R and G all
    // literals (2 x 129), B a run and literals chosen to make up the rest.
    QImage image(16, 16, QImage::Format_RGBA8888);
    // Searches for the one awkward length instead of fixing it. R and G take 516 bytes, so B must
    // take 252: a run of 8 in 2 bytes, then 248 single values in two literals of 250 bytes. That
    // comes up at `run_length` 7 already, since pixel 7 has the value 7 by itself.
    for (int run_length = 3; run_length <= 130; ++run_length) {
        for (int i = 0; i < 256; ++i) {
            uchar* p = image.bits() + 4 * i;
            p[0] = uchar(i);
            p[1] = uchar(255 - i);
            p[2] = i < run_length ? 7 : uchar(i);
            p[3] = 255;
        }
        QByteArray plain;
        // The three channels are packed one after the other into the same buffer. The start is
        // shifted by `c` and the step is 4, so the alpha byte is passed over.
        for (int c = 0; c < 3; ++c) icns::pack_channel(image.constBits() + c, 256, 4, plain);
        if (plain.size() != 768) continue;
        // Only now is the real writer asked. Element 0 is the TOC, so the packed RGB is element 1.
        const std::vector<IcnsElement> elements = icns_elements(encode_icns({image}));
        ASSERT_EQ(elements[1].type, QByteArray("is32"));
        EXPECT_NE(elements[1].data.size(), 768);
        // A different length alone would not prove the data right, so the picture must also read
        // back unchanged.
        DecodedImages d = decode_icns(encode_icns({image}));
        ASSERT_TRUE(d.ok());
        EXPECT_TRUE(SameRgba(d.images.front(), image));
        // One hit is enough. If packing changes so that no run length gives 768 bytes, the loop
        // ends and the test fails rather than passing without having tested anything.
        return;
    }
    FAIL() << "no run length packs to 768 bytes";
}

TEST(IcnsRle, RunsAndLiteralsAtTheirLimitsAndOverrunsRefused) {
    // A control byte up to 0x7f starts a literal of that value plus one bytes; from 0x80 on it
    // starts a run of the value less 125. So 0x00 is a literal of 1, 0x7f one of 128, 0x80 a run
    // of 3 and 0xff a run of 130. `count` is the number of bytes the channel must come to.
    struct Case {
        const char* what;
        QByteArray packed;
        qint64 count;
        QByteArray want;  // empty: refused
    };
    // The single “y” makes the position count: a literal copied with a shift would no longer
    // match.
    const QByteArray lit128 = QByteArray(128, 'x').replace(5, 1, "y");
    const Case cases[] = {
        {"run of 3", run(3, 'a'), 3, "aaa"},
        {"run of 130", run(130, 'b'), 130, QByteArray(130, 'b')},
        {"literal of 128", QByteArray(1, char(0x7f)) + lit128, 128, lit128},
        {"literal of 1 then run", QByteArray("\x00z", 2) + run(4, 'q'), 5, "zqqqq"},
        {"run overruns the channel", run(130, 'c'), 100, {}},
        {"literal overruns the channel", QByteArray(1, char(0x7f)) + lit128, 100, {}},
        {"literal past the data",
         QByteArray("\x05"
                    "ab",
                    3),
         6,
         {}},
        {"run without its byte", QByteArray(1, char(0x80)), 3, {}},
        {"data ends early", run(3, 'a'), 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer has exactly `count` bytes, so a run or literal that overruns the channel has
        // no room here and must be refused before it is written.
        QByteArray out(c.count, '\0');
        qint64 at = 0;
        const bool ok = icns::unpack_channel(ByteView(c.packed), &at, c.count, reinterpret_cast<uchar*>(out.data()), 1);
        EXPECT_EQ(ok, !c.want.isEmpty());
        if (ok) {
            // The output and the position are looked at only on success; after a refusal this test
            // asks nothing of either.
            EXPECT_EQ(out, c.want);
            // The position must end right behind the data used, because the next channel of an
            // element is read from there.
            EXPECT_EQ(at, c.packed.size());
        }
    }
    // Our packing at the same limits reads back, and uses runs of 3 to 130.
    QByteArray mixed = QByteArray(3, 'a') + QByteArray(131, 'b') + lit128 + "cd" + QByteArray(2, 'e');
    QByteArray packed;
    icns::pack_channel(reinterpret_cast<const uchar*>(mixed.constData()), mixed.size(), 1, packed);
    // The 131 “b” bytes must be split: a run of 130 comes first, and the last one is left for what
    // follows.
    EXPECT_TRUE(packed.startsWith(run(3, 'a') + run(130, 'b')));
    QByteArray back(mixed.size(), '\0');
    qint64 at = 0;
    ASSERT_TRUE(icns::unpack_channel(ByteView(packed), &at, mixed.size(), reinterpret_cast<uchar*>(back.data()), 1));
    EXPECT_EQ(back, mixed);
    EXPECT_EQ(at, packed.size());
}

TEST(IcnsReader, ReadsEveryElementKind) {
    const QImage i16 = random_rgba(16, 16, 1), i32 = random_rgba(32, 32, 2), i48 = random_rgba(48, 48, 3);
    const QImage i128 = random_rgba(128, 128, 4), i64 = random_rgba(64, 64, 5);
    // Packed RGB holds the channels one after the other, first all of R, then G, then B, and not
    // pixel by pixel. Literals alone are valid packing, so the reader is tested without our
    // packer.
    auto rgb = [](const QImage& image) {
        return literals(channel(image, 0)) + literals(channel(image, 1)) + literals(channel(image, 2));
    };
    // The unpacked form is interleaved: three bytes of each pixel, with its alpha skipped. The
    // index runs over the whole picture without regard to rows, which holds because rows of 4-byte
    // pixels have no padding.
    auto raw_rgb = [](const QImage& image) {
        QByteArray out;
        for (int i = 0; i < image.width() * image.height(); ++i)
            out.append(reinterpret_cast<const char*>(image.constBits()) + 4 * i, 3);
        return out;
    };
    // The image is taken by value, so writing to it detaches a copy and the original keeps its
    // alpha for the other cases.
    auto opaque = [](QImage image) {
        for (int i = 0; i < image.width() * image.height(); ++i) image.bits()[4 * i + 3] = 255;
        return image;
    };
    // After the four-letter tag the alpha channel comes first, so this element needs no separate
    // mask.
    const QByteArray argb = "ARGB" + literals(channel(i32, 3)) + literals(channel(i32, 0)) + literals(channel(i32, 1)) +
                            literals(channel(i32, 2));
    struct Case {
        const char* what;
        std::vector<IcnsElement> elements;
        QImage want;
    };
    // The mask stands after its RGB in one case and before it in another, so the reader may not
    // depend on their order. In the last case the TOC's zero bytes match none of the elements, and
    // the picture must be found all the same.
    const Case cases[] = {
        {"is32, its mask after it", {{"is32", rgb(i16)}, {"s8mk", channel(i16, 3)}}, i16},
        {"il32, its mask before it", {{"l8mk", channel(i32, 3)}, {"il32", rgb(i32)}}, i32},
        {"ih32 unpacked, with its mask", {{"ih32", raw_rgb(i48)}, {"h8mk", channel(i48, 3)}}, i48},
        {"it32 after its 4-byte prefix", {{"it32", QByteArray(4, '\0') + rgb(i128)}, {"t8mk", channel(i128, 3)}}, i128},
        {"is32 without a mask is opaque", {{"is32", rgb(i16)}}, opaque(i16)},
        {"ic05 ARGB", {{"ic05", argb}}, i32},
        {"ic04 as PNG", {{"ic04", encode_png(i16)}}, i16},
        {"icp6 PNG among TOC, info, name, icnV",
         {{"TOC ", QByteArray(8, '\0')},
          {"info", "<plist/>"},
          {"name", "x"},
          {"icnV", QByteArray(4, '\0')},
          {"icp6", encode_png(i64)}},
         i64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedImages d = decode_icns(make_icns(c.elements));
        ASSERT_TRUE(d.ok()) << d.error.toStdString();
        // A mask belongs to its RGB element and must not be counted as a picture of its own.
        ASSERT_EQ(d.images.size(), 1u);
        EXPECT_TRUE(SameRgba(d.images[0], c.want));
    }
}

// An element that cannot be read is left out with its reason, as an icon's entry is; the file is
// refused in those words only when nothing else is left.
TEST(IcnsReader, JpegTwoThousandThatCannotBeReadIsLeftOutWithItsReason) {
    // (JPEG 2000 that can be read: icns_jpeg2000_test.cpp.)
    const QByteArray jp2 = QByteArray::fromHex("0000000c6a5020200d0a870a") + QByteArray(40, '\0');
    const QString reason =
        "The file is damaged: the JPEG 2000 data could not be decoded (no size marker where the codestream starts).";
    const QImage i16 = random_rgba(16, 16, 1);
    // The unreadable element comes first, so the reader has to go on past it to reach the PNG.
    const DecodedImages with_png = decode_icns(make_icns({{"ic08", jp2}, {"icp4", encode_png(i16)}}));
    ASSERT_TRUE(with_png.ok()) << with_png.error.toStdString();
    ASSERT_EQ(with_png.images.size(), 1u);
    EXPECT_TRUE(SameRgba(with_png.images[0], i16));
    EXPECT_EQ(with_png.problems, std::vector<QString>{reason});
    const DecodedImages alone = decode_icns(make_icns({{"ic08", jp2}}));
    // The same sentence moves from `problems` to `error` once no image is left to return.
    EXPECT_EQ(alone.error, reason);
    EXPECT_TRUE(alone.images.empty());
}

TEST(IcnsReader, DamagedAndTruncatedFilesAreRefusedCleanly) {
    const QImage i16 = random_rgba(16, 16, 1);
    // The element with the most data stands last, so many of the cuts below fall after the 16
    // pixel picture and its mask are complete.
    const QByteArray good =
        make_icns({{"is32", literals(channel(i16, 0)) + literals(channel(i16, 1)) + literals(channel(i16, 2))},
                   {"s8mk", channel(i16, 3)},
                   {"ic07", encode_png(random_rgba(128, 128, 2))}});
    ASSERT_TRUE(decode_icns(good).ok());
    // Every cut of the file is refused with a sentence, or gives the images that lie whole
    // before the cut and says what is missing; it is never read past its end.
    for (qsizetype n = 0; n < good.size(); ++n) {
        // `n` stops short of the full size, so a file is incomplete in each round, down to the
        // empty one at 0. A result that is still ok must therefore name at least one problem.
        const DecodedImages d = decode_icns(good.left(n));
        if (d.ok()) {
            EXPECT_FALSE(d.images.empty()) << n;
            ASSERT_FALSE(d.problems.empty()) << n;
            for (const QString& problem : d.problems) EXPECT_TRUE(problem.endsWith('.')) << n;
        } else {
            EXPECT_TRUE(d.images.empty()) << n;
            EXPECT_TRUE(d.error.endsWith('.')) << n;
        }
    }
    QByteArray stated_short = good;  // a cut file whose stated length says so: the 16 is whole
    // The header keeps the old length, which is now 10 bytes more than there are. The cut falls in
    // the PNG, so the RGB and its mask are untouched.
    stated_short.truncate(stated_short.size() - 10);
    const DecodedImages cut = decode_icns(stated_short);
    ASSERT_TRUE(cut.ok()) << cut.error.toStdString();
    ASSERT_EQ(cut.images.size(), 1u);
    EXPECT_TRUE(SameRgba(cut.images[0], i16));
    // The list is compared as a whole: the cut is reported once, and not a second time for the
    // element it runs through.
    EXPECT_EQ(cut.problems,
              std::vector<QString>{"The file is truncated: the ICNS data ends before the length its header states."});

    struct Case {
        const char* what;
        QByteArray file;
        const char* error;
    };
    QByteArray tiny_length = make_icns({{"is32", QByteArray(10, '\0')}});
    // The first element starts at 8, after the file header, and its length field at 12. The number
    // is big-endian, so byte 15 is the lowest: it held 18 and now says 4, while the higher bytes
    // are zero already.
    tiny_length[12 + 3] = 4;  // the element's length below its own header
    // The counts behind the cases: a 16 pixel channel has 256 values, so the second run of 130
    // would reach 260; “il32” needs 1024 and gets 100; the mask needs 256 and gets 200. The 768
    // bytes beside that mask are valid unpacked RGB, so only the mask is at fault.
    const Case cases[] = {
        {"an element's length below 8", tiny_length,
         "The ICNS file is damaged: the element “is32” states a length of 4 bytes."},
        {"packed pixels overrun", make_icns({{"is32", run(130, 'a') + run(130, 'a')}}),
         "The ICNS file is damaged: the element “is32” does not unpack to 16 × 16 pixels."},
        {"packed pixels end early", make_icns({{"il32", run(100, 'a')}}),
         "The ICNS file is damaged: the element “il32” does not unpack to 32 × 32 pixels."},
        {"mask too short", make_icns({{"is32", QByteArray(768, 'a')}, {"s8mk", QByteArray(200, 'a')}}),
         "The ICNS file is damaged: the element “s8mk” is too short for a 16 × 16 mask."},
        {"it32 without its prefix", make_icns({{"it32", "ab"}}),
         "The ICNS file is damaged: the element “it32” is too short."},
        {"neither PNG nor JPEG 2000", make_icns({{"ic08", "not an image"}}),
         "The ICNS file is damaged: the element “ic08” holds no image data that can be read."},
        {"no image at all", make_icns({{"TOC ", {}}}), "The file contains no images."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedImages d = decode_icns(c.file);
        // The expected texts are plain `char` strings with curly quotes and a multiplication sign,
        // so they must be read as UTF-8.
        EXPECT_EQ(d.error, QString::fromUtf8(c.error));
        EXPECT_TRUE(d.images.empty());
    }
    // A PNG that claims more pixels than the file's budget (20000 x 20000) is refused before
    // it is decoded.
    QByteArray huge = encode_png(random_rgba(4, 4, 3));
    QByteArray side;
    be32(side, 20000);
    // In a PNG the width is at byte 16 and the height at 20, behind the 8-byte signature and the
    // header chunk's length and type.
    huge.replace(16, 4, side).replace(20, 4, side);
    QByteArray crc;  // of IHDR's type and fields
    // The checksum covers the 4 bytes of the type and 13 of fields, from byte 12 on, and is stored
    // at 29. With the old one the PNG would count as damaged and the size limit would not be what
    // is tested.
    be32(crc, quint32(crc32(0, reinterpret_cast<const Bytef*>(huge.constData() + 12), 17)));
    huge.replace(29, 4, crc);
    const QString refused = decode_icns(make_icns({{"ic10", huge}})).error;
    EXPECT_TRUE(refused.startsWith("The file is too large to open:")) << refused.toStdString();
}

TEST(IcnsFiles, SniffedOpenedLockedAndSaved) {
    // 64 is left out on purpose: the open has to make that size, which is checked below. 512 comes
    // first because `images[0]` is used as the largest picture.
    const std::vector<QImage> images = random_frames({512, 256, 128, 32, 16});
    const QByteArray file = encode_icns(images);
    EXPECT_EQ(sniff_format(file), ImageFormat::Icns);
    // The length is passed because of the zero bytes. The four letters alone are not enough for
    // the sniffer: a stated length of 4 cannot even hold the 8-byte header.
    EXPECT_EQ(sniff_format(QByteArray("icns\0\0\0\x04", 8)), ImageFormat::Unknown);  // a length below its header

    const OpenResult r = open_frames_from_data(file);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.is_icns);
    // Only the sides that the file holds are locked; the 64 that was made on opening is not among
    // them.
    EXPECT_EQ(r.locked, (std::set<int>{512, 256, 128, 32, 16}));
    for (const QImage& image : images) EXPECT_TRUE(SameRgba(r.frames.at(image.width()), image)) << image.width();
    // The missing size comes from the largest picture, 512, and not from the nearer 128.
    EXPECT_TRUE(SameRgba(r.frames.at(64), resize_lanczos(images[0], 64, 64)));  // the missing standard size

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // ICNS keeps the sides it holds; ICO those up to 256, byte for byte what it wrote without
    // the larger frames.
    ASSERT_TRUE(write_icns_file(dir.filePath("a.icns"), r.frames, &error)) << error.toStdString();
    const DecodedImages back = decode_icns(read_all(dir.filePath("a.icns")));
    std::set<int> sides;
    for (const QImage& image : back.images) sides.insert(image.width());
    // The 64 that was made on opening is now stored like the others. Any frame of a side that ICNS
    // has no element for is left out.
    EXPECT_EQ(sides, (std::set<int>{512, 256, 128, 64, 32, 16}));
    ASSERT_TRUE(write_ico_file(dir.filePath("a.ico"), r.frames, &error)) << error.toStdString();
    // The map is ordered from the largest side down, so the range from 256 to the end holds 256
    // and the smaller sides.
    FrameMap small(r.frames.lower_bound(256), r.frames.end());
    ASSERT_TRUE(write_ico_file(dir.filePath("b.ico"), small, &error));
    EXPECT_EQ(read_all(dir.filePath("a.ico")), read_all(dir.filePath("b.ico")));
    // With nothing up to 256 there is no image for an ICO, so the write must fail and leave no
    // file behind.
    FrameMap only_large{{512, images[0]}};
    EXPECT_FALSE(write_ico_file(dir.filePath("c.ico"), only_large, &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("c.ico")));
}

TEST(IcnsFiles, LargeFramesLeaveTheIconSizesAsTheyWere) {
    // A 512 master: the sizes up to 256 come from the 256 frame, as they did when 256 was the
    // largest frame; 256 itself, unlocked, from the master.
    const QImage master = random_rgba(512, 512, 9);
    // An empty image marks a size that is still to be made. Only 512 is passed as locked below, so
    // 256 may be replaced too.
    FrameMap frames{{512, master}, {256, resize_lanczos(master, 256, 256)}, {128, {}}, {32, {}}};
    const FrameMap made = regenerate_frames(frames, {512});
    // Repeats the work with 256 as the largest frame, starting from the very 256 that was just
    // made. Equal 128 and 32 frames then show that both came from it and not from the 512.
    const FrameMap before = regenerate_frames(FrameMap{{256, made.at(256)}, {128, {}}, {32, {}}}, {});
    EXPECT_TRUE(SameRgba(made.at(256), resize_lanczos(master, 256, 256)));
    EXPECT_TRUE(SameRgba(made.at(128), before.at(128)));
    EXPECT_TRUE(SameRgba(made.at(32), before.at(32)));

    // Only a side above the largest frame counts as enlarged: 512 equals it and is not listed, nor
    // is 300, although no frame has that side.
    EXPECT_EQ(enlarged_sizes(frames, {1024, 512, 300, 16}, false), (std::vector<int>{1024}));
    EXPECT_TRUE(enlarged_sizes(frames, {1024}, true).empty());  // the vector renders it
}

TEST(IcnsFiles, TheConverterListsAndWritesIcns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // At 1024 the picture is as large as the largest element, so nothing has to be enlarged and
    // the error output must stay empty.
    const QImage picture = random_rgba(1024, 1024, 4);
    const QString in = dir.filePath("in.png"), out = dir.filePath("out.icns");
    ASSERT_TRUE(write_file(in, encode_png(picture)));
    QString out_text, err_text;
    // Both texts are cleared first, so what is checked after a call comes from that call alone.
    auto cli = [&](const QStringList& args) {
        out_text.clear();
        err_text.clear();
        QTextStream o(&out_text), e(&err_text);
        const int status = run_cli(args, o, e);
        o.flush();
        e.flush();
        return status;
    };
    ASSERT_EQ(cli({in, "-o", out}), kCliOk) << err_text.toStdString();
    EXPECT_TRUE(err_text.isEmpty());
    ASSERT_EQ(cli({"--list", out}), kCliOk) << err_text.toStdString();
    const QStringList lines = out_text.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 13);
    // The fields are number, type, size, storage and bytes. The bytes are those of the data
    // without its header: 12 entries of 8 make 96.
    EXPECT_EQ(lines[0], "1\tTOC \t-\t-\t96");
    // Only the start is compared, because the length of packed or PNG data depends on the picture.
    EXPECT_TRUE(lines[1].startsWith("2\tis32\t16x16\tRLE\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2] == "3\ts8mk\t16x16\tmask\t256");
    EXPECT_TRUE(lines[8].startsWith("9\tic10\t1024x1024\tPNG\t")) << lines[8].toStdString();
    const DecodedImages d = decode_icns(read_all(out));
    ASSERT_TRUE(d.ok());
    ASSERT_EQ(d.images.size(), 10u);  // two packed, eight PNG
    // Several sides come back, so the picture is found by its width; the converter must have
    // passed the 1024 pixels through unchanged.
    const auto largest =
        std::find_if(d.images.begin(), d.images.end(), [](const QImage& i) { return i.width() == 1024; });
    ASSERT_NE(largest, d.images.end());
    EXPECT_TRUE(SameRgba(*largest, picture));

    // A size larger than the picture is made all the same, and said.
    const QString small = dir.filePath("small.png");
    ASSERT_TRUE(write_file(small, encode_png(random_rgba(300, 300, 5))));
    // Of the three sizes only 32 is smaller than the 300 pixel picture. The other two give a
    // message, in ascending order although they were asked for in descending order, and the status
    // stays ok.
    ASSERT_EQ(cli({small, "-o", dir.filePath("s.icns"), "--sizes", "1024,512,32"}), kCliOk);
    EXPECT_EQ(
        err_text.trimmed(),
        QStringLiteral(
            "glimmerdraw-ico: %1: 512 and 1024 are larger than its largest image (300 × 300): made by enlarging it")
            .arg(small));
    // An ICO holds no size above 256: asking for one is a usage error, and nothing is written.
    EXPECT_EQ(cli({small, "-o", dir.filePath("s.ico"), "--sizes", "512,32"}), kCliUsage);
    EXPECT_TRUE(err_text.startsWith("glimmerdraw-ico: --sizes: an ICO or CUR file holds sides up to 256, not 512\n"))
        << err_text.toStdString();
    // The size 32 alone would have been possible, but one size that cannot be held refuses the
    // whole request.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("s.ico")));
}

// ---- Peers -------------------------------------------------------------------------------

TEST(IcnsPeers, PillowReadsEverySizeWeWriteWithIdenticalPixels) {
    if (!has_pillow("PIL.IcnsImagePlugin")) GTEST_SKIP() << "/usr/bin/python3 with PIL is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<QImage> frames = random_frames({1024, 512, 256, 128, 64, 32, 16});
    const std::map<int, QImage> frame = by_side(frames);
    const QString path = dir.filePath("ours.icns");
    ASSERT_TRUE(write_file(path, encode_icns(frames)));
    // The pictures follow each other in one stream, each as its width in digits, a newline and the
    // bare RGBA bytes. The width is taken from the loaded picture, since an entry of Pillow's size
    // list can carry a scale beside the nominal size.
    const char* script =
        "import sys, warnings\n"
        "warnings.simplefilter('ignore')\n"
        "from PIL import Image\n"
        "with Image.open(sys.argv[1]) as im:\n"
        "    for s in sorted(im.info['sizes']):\n"
        "        im.size = s\n"
        "        im.load()\n"
        "        rgba = im.convert('RGBA')\n"
        "        sys.stdout.buffer.write(b'%d\\n' % rgba.width + rgba.tobytes())\n";
    const PeerRun r = run("/usr/bin/python3", {"-c", script, path});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    std::set<int> read;
    // Each round reads one width line and then jumps over exactly w × w × 4 bytes. The jump is
    // needed because pixel data can contain newline bytes itself.
    for (qsizetype at = 0; at < r.out.size();) {
        const qsizetype nl = r.out.indexOf('\n', at);
        // Stops on a missing newline or an empty width, where the position and the size could not
        // be trusted for the next step.
        ASSERT_GT(nl, at);
        const int w = r.out.mid(at, nl - at).toInt();
        const QImage image = from_raw(r.out.mid(nl + 1, qint64(w) * w * 4), w, w);
        EXPECT_TRUE(SameRgba(image, frame.at(w))) << w;
        // A set, because the same pixel width may be listed more than once: 256 has two elements
        // in our file.
        read.insert(w);
        at = nl + 1 + qint64(w) * w * 4;
    }
    // Pillow's list: 16 and 32 (is32, il32), 16@2x and 32@2x (ic11, ic12), and the rest.
    EXPECT_EQ(read, (std::set<int>{16, 32, 64, 128, 256, 512, 1024}));
}

TEST(IcnsPeers, Icns2pngExtractsOurRgbElementsWithIdenticalPixels) {
    if (!has_program("icns2png")) GTEST_SKIP() << "icnsutils is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 128 is stored only as PNG by our writer; the comparison below is for 16 and 32, the sides
    // with packed RGB and a mask.
    const std::vector<QImage> frames = random_frames({128, 32, 16});
    const std::map<int, QImage> frame = by_side(frames);
    ASSERT_TRUE(write_file(dir.filePath("ours.icns"), encode_icns(frames)));
    const PeerRun x = run("icns2png", {"-x", "-o", dir.path(), dir.filePath("ours.icns")});
    ASSERT_TRUE(x.ok) << x.err.toStdString();
    for (int side : {16, 32}) {
        // `%1` stands twice in the name and one `arg()` fills both: for 16 the file is
        // “ours_16x16x32.png”, beginning with the name of the ICNS file.
        const QString png = dir.filePath(QStringLiteral("ours_%1x%1x32.png").arg(side));
        EXPECT_TRUE(SameRgba(decoded_png(read_all(png)), frame.at(side))) << side;
    }
}

TEST(IcnsPeers, WeReadWhatPng2icnsWrites) {
    if (!has_program("png2icns")) GTEST_SKIP() << "icnsutils is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // png2icns packs 16, 32, 48 and 128 as RGB with masks (it32 with its prefix) and writes 256
    // as JPEG 2000 (lossless).
    QStringList args{dir.filePath("peer.icns")};
    std::map<int, QImage> pictures;
    for (int side : {16, 32, 48, 128, 256}) {
        pictures[side] = random_rgba(side, side, quint32(side));
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(side));
        ASSERT_TRUE(write_file(path, encode_png(pictures[side])));
        args << path;
    }
    const PeerRun w = run("png2icns", args);
    ASSERT_TRUE(w.ok) << w.err.toStdString();
    const DecodedImages d = decode_icns(read_all(dir.filePath("peer.icns")));
    ASSERT_TRUE(d.ok()) << d.error.toStdString();
    std::set<int> sides;
    for (const QImage& image : d.images) {
        sides.insert(image.width());
        // Looked up by width, so the order of the elements in the peer's file does not matter.
        // `at()` throws if a side comes back that was not put in.
        EXPECT_TRUE(SameRgba(image, pictures.at(image.width()))) << image.width();
    }
    // The loop checks only the images that were returned; this makes sure that none of the five is
    // missing.
    EXPECT_EQ(sides, (std::set<int>{16, 32, 48, 128, 256}));
    EXPECT_TRUE(d.note.isEmpty());
}
