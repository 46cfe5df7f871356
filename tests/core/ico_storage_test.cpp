// Entry storages: bitmaps at 32, 24, 8, 4 and 1 bits per pixel with their mask and palette,
// the smallest PNG, and the presets. Bitmap entries are read back byte by byte
// (support/entry_bytes.h), not through our reader.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "codecs/png_encoder.h"
#include "codecs/palette.h"
#include "icofile/ico_presets.h"
#include "icofile/ico_storage.h"
#include "support/entry_bytes.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

// `image` as a bitmap entry without alpha shows it: opaque where alpha >= 128, else
// transparent and black.
QImage thresholded(const QImage& image) {
    // RGBA8888 fixes the byte order at red, green, blue, alpha, so p[3] below is alpha whatever
    // format came in. Writing to `out` leaves the caller's picture alone.
    QImage out = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y) {
        uchar* p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, p += 4) {
            if (p[3] >= 128) {
                p[3] = 255;
            } else {
                // The colour has to go along with the alpha, because the mask test expects a
                // masked pixel to read back as exactly 0.
                p[0] = p[1] = p[2] = p[3] = 0;
            }
        }
    }
    return out;
}

// The mean squared error per channel over the opaque pixels of `source`.
double opaque_error(const QImage& shown, const QImage& source) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb s = source.pixel(x, y), o = shown.pixel(x, y);
            // Masked pixels show as black whatever their colour was, so counting them would add an
            // error that says nothing about the palette.
            if (qAlpha(s) < 128) continue;
            // Each pixel adds three squares, and `n` grows by three to match: differences of 3, 0
            // and 4 give 25 / 3, about 8.3.
            for (int d : {qRed(s) - qRed(o), qGreen(s) - qGreen(o), qBlue(s) - qBlue(o)}) sum += d * d;
            n += 3;
        }
    // A picture without opaque pixels gives 0 and not a division by zero.
    return n ? sum / n : 0;
}

// Runs the encoder and hands its bytes straight to the independent reader. `used`, when given,
// receives the storage as it was written, palette included, even if `storage` came without one.
BitmapEntry encode_and_read(const QImage& image, const EntryStorage& storage, const EntryEncodeOptions& options = {},
                            EntryStorage* used = nullptr) {
    return read_bitmap_entry(encode_ico_entry(image, storage, options, used));
}

}  // namespace

TEST(EntryStorages, MaskIsSetExactlyWhereAlphaIsBelow128AndMaskedPixelsAreBlack) {
    // At 24 bits a row of 37 pixels is 111 bytes, padded to 112; a mask row is 37 bits, so 5 bytes
    // padded to 8. A reader or writer that forgot the padding would shear the picture.
    const QImage image = random_rgba(37, 23, 5);  // odd sizes: rows and mask rows padded
    for (int bits : {32, 24, 8, 4, 1}) {
        SCOPED_TRACE(bits);
        const BitmapEntry e = encode_and_read(image, EntryStorage::bmp(bits));
        ASSERT_TRUE(e.ok);
        ASSERT_EQ(e.bits, bits);
        // The colour table is expected at full length however few colours are in use: 256, 16 or 2
        // entries, and none at 24 and 32 bits.
        ASSERT_EQ(e.palette.size(), bits <= 8 ? size_t(1) << bits : 0u);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                // The mask is a flat array, row after row from the top without padding: x = 2, y =
                // 1 is element 39.
                const size_t i = size_t(y) * image.width() + x;
                // A 32-bit entry carries its alpha: its mask marks only what is wholly transparent.
                ASSERT_EQ(e.mask[i], bits == 32 ? alpha == 0 : alpha < 128) << x << ", " << y;
                // Drawing through a mask combines the colour with the background by XOR, so
                // anything but black here would tint what should be clear.
                if (bits < 32 && e.mask[i]) {
                    ASSERT_EQ(e.shown.pixel(x, y), 0u) << x << ", " << y;
                }
            }
        // Only these depths can hold random colours exactly; for the palette depths the mask and
        // the black beneath it are checked, not the colours.
        if (bits >= 24) {
            EXPECT_TRUE(SameRgba(e.shown, bits == 32 ? image : thresholded(image)));
        }
    }
}

TEST(EntryStorages, FourBitEntriesTakeTheWindowsPaletteByDefault) {
    const std::vector<QRgb>& windows = windows_16_palette();
    ASSERT_EQ(windows.size(), 16u);
    EXPECT_EQ(windows[0], qRgb(0, 0, 0));
    // Pixels are stored as indices, so the order counts as much as the colours: the lighter grey
    // comes before the darker one.
    EXPECT_EQ(windows[7], qRgb(192, 192, 192));
    EXPECT_EQ(windows[8], qRgb(128, 128, 128));
    EXPECT_EQ(windows[9], qRgb(255, 0, 0));
    EXPECT_EQ(windows[15], qRgb(255, 255, 255));
    EXPECT_EQ(std::set<QRgb>(windows.begin(), windows.end()).size(), 16u);
    // A picture in the 16 colours (some masked) comes back exactly.
    QImage image(20, 9, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // x + y runs from 0 to 27, so the diagonal stripes pass through all 16 colours and
            // wrap.
            const QRgb c = windows[size_t(x + y) % 16];
            // Where masked, the pixel keeps its palette colour and only its alpha drops to 40: (3,
            // 1) gives 3 and is masked, (0, 0) gives 0 and stays opaque.
            image.setPixel(x, y, (x * y) % 7 == 3 ? qRgba(qRed(c), qGreen(c), qBlue(c), 40) : c);
        }
    EntryStorage used;
    const BitmapEntry e = encode_and_read(image, EntryStorage::bmp(4), {}, &used);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.palette, windows);
    EXPECT_EQ(used.palette, windows);
    EXPECT_TRUE(SameRgba(e.shown, thresholded(image)));
}

TEST(EntryStorages, OptimalPalettesKeepFewColoursExactlyAndQuantiseOnlyOpaquePixels) {
    // 12 opaque colours; the transparent pixels carry colours of their own that must not take
    // places in the palette.
    QImage image = patterned(40, 40, 12, true, 7);
    std::set<QRgb> hidden;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 0) {
                // Alpha is 0 or 100 in a checkerboard, both under the threshold of 128, so wholly
                // and partly transparent pixels are both tried: (1, 2) becomes 53, 194, 200 with
                // alpha 0.
                const QRgb c = qRgba((x * 53) & 0xff, (y * 97) & 0xff, 200, (x + y) % 2 ? 0 : 100);
                image.setPixel(x, y, c);
                // Stored as opaque, since palette entries are opaque and would otherwise never
                // match.
                hidden.insert(c | 0xff000000u);
            }
    EntryEncodeOptions optimal;
    optimal.four_bit_palette = EntryEncodeOptions::FourBitPalette::Optimal;
    for (int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        EntryStorage used;
        const BitmapEntry e = encode_and_read(image, EntryStorage::bmp(bits), optimal, &used);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(used.palette, e.palette);  // what was written
        // Twelve colours fit in a table of 16 as well as one of 256, so both depths must be exact.
        EXPECT_TRUE(SameRgba(e.shown, thresholded(image)));
        for (QRgb c : e.palette) EXPECT_FALSE(hidden.count(c) && c != qRgb(0, 0, 0)) << std::hex << c;
    }
}

TEST(EntryStorages, OptimalPalettesBeatTheWindowsPaletteAndDitheringSpreadsTheError) {
    const QImage image = gradient_pattern(48, 48, 3);
    EntryEncodeOptions optimal;
    optimal.four_bit_palette = EntryEncodeOptions::FourBitPalette::Optimal;
    const double windows4 = opaque_error(encode_and_read(image, EntryStorage::bmp(4)).shown, image);
    const double optimal4 = opaque_error(encode_and_read(image, EntryStorage::bmp(4), optimal).shown, image);
    const double optimal8 = opaque_error(encode_and_read(image, EntryStorage::bmp(8)).shown, image);
    // The factors leave room for changes in the quantiser. Together they put the 8-bit error under
    // 0.35 of that with the Windows palette.
    EXPECT_LT(optimal4, windows4 * 0.7);
    EXPECT_LT(optimal8, optimal4 * 0.5);

    // Mid grey in black and white: plain mapping takes one of the two everywhere, dithering
    // mixes them about half and half.
    QImage grey(32, 32, QImage::Format_RGBA8888);
    // 128 lies 128 from black and 127 from white, so the plain case below accepts either, as long
    // as it is uniform.
    grey.fill(qRgba(128, 128, 128, 255));
    EntryEncodeOptions dither;
    dither.dither = true;
    for (const bool with_dither : {false, true}) {
        const BitmapEntry e = encode_and_read(grey, EntryStorage::bmp(1), with_dither ? dither : EntryEncodeOptions{});
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.palette, black_and_white_palette());
        const auto white = std::count(e.indices.begin(), e.indices.end(), 1);
        if (with_dither) {
            // Of 1024 pixels, between 461 and 563 must be white.
            EXPECT_NEAR(double(white) / double(e.indices.size()), 0.5, 0.05);
        } else {
            EXPECT_TRUE(white == 0 || white == qsizetype(e.indices.size()));
        }
    }
}

TEST(EntryStorages, AGivenPaletteIsReusedAsIs) {
    const QImage image = gradient_pattern(30, 30, 9);
    EntryEncodeOptions dither;
    dither.dither = true;
    for (int bits : {8, 4, 1}) {
        SCOPED_TRACE(bits);
        // Colours no quantiser would choose for this picture.
        EntryStorage given = EntryStorage::bmp(bits);
        // Green falls by one per entry, so no two entries are alike; entry 100 is 44, 155, 77.
        for (int i = 0; i < (1 << bits); ++i) given.palette.push_back(qRgb(i * 3 % 256, 255 - i % 256, 77));
        for (const EntryEncodeOptions& options : {EntryEncodeOptions{}, dither}) {
            EntryStorage used;
            const BitmapEntry e = encode_and_read(image, given, options, &used);
            ASSERT_TRUE(e.ok);
            EXPECT_EQ(e.palette, given.palette);
            EXPECT_EQ(used, given);
        }
    }
    // An entry made again from what it shows, with its own palette, is the same entry.
    EntryStorage used;
    const QByteArray first = encode_ico_entry(image, EntryStorage::bmp(8), dither, &used);
    const BitmapEntry e = read_bitmap_entry(first);
    ASSERT_TRUE(e.ok);
    // Every shown pixel is already a palette colour, so dithering has no error to spread and the
    // bytes must repeat. `used` has to come from the first encoding, as it carries that palette.
    EXPECT_EQ(encode_ico_entry(e.shown, used, dither), first);
    // A short palette is padded with black.
    EntryStorage short_palette = EntryStorage::bmp(4);
    short_palette.palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    const BitmapEntry padded = encode_and_read(image, short_palette);
    ASSERT_EQ(padded.palette.size(), 16u);
    // Padding goes after the given colours, which keep their indices.
    EXPECT_EQ(padded.palette[1], qRgb(0, 0, 255));
    EXPECT_EQ(padded.palette[2], qRgb(0, 0, 0));
}

TEST(EntryStorages, SmallestPngKeepsThePixelsAsEightBitRgbaInFewerBytes) {
    for (const QImage& image : {gradient_pattern(64, 64, 2), patterned(48, 48, 5, true), random_rgba(7, 3, 1)}) {
        const QByteArray usual = encode_ico_entry(image, EntryStorage::png());
        EntryEncodeOptions smallest;
        smallest.smallest_png = true;
        const QByteArray small = encode_ico_entry(image, EntryStorage::png(), smallest);
        ASSERT_FALSE(small.isEmpty());
        // A PNG has 8 bytes of signature, 8 of chunk length and type, then width and height in 4
        // bytes each, which puts the bit depth at 24 and the colour type at 25.
        EXPECT_EQ(uchar(small[24]), 8);  // bit depth
        EXPECT_EQ(uchar(small[25]), 6);  // RGBA
        EXPECT_TRUE(SameRgba(QImage::fromData(small, "png"), image));
        // Never larger; clearly smaller on a picture of some size.
        EXPECT_LE(small.size(), usual.size());
        // In the 7 x 3 picture the fixed parts of a PNG weigh too much for a 10% saving to be
        // expected.
        if (image.width() >= 48) {
            EXPECT_LT(small.size(), usual.size() * 9 / 10);
        }
    }
}

TEST(EntryStorages, RefusesWhatNoEntryCanHold) {
    const QImage image = random_rgba(8, 8, 1);
    EXPECT_TRUE(encode_ico_entry(QImage(), EntryStorage::bmp(8)).isEmpty());
    // 256 is the widest side an icon directory can state: it has one byte for it, with 0 standing
    // for 256.
    EXPECT_TRUE(encode_ico_entry(random_rgba(257, 4, 1), EntryStorage::bmp(4)).isEmpty());
    EXPECT_TRUE(encode_ico_entry(image, EntryStorage::bmp(16)).isEmpty());
    EXPECT_TRUE(encode_ico_entry(image, EntryStorage::bmp(2)).isEmpty());
    // A picture without an opaque pixel: all masked, a table of black.
    QImage clear(5, 5, QImage::Format_RGBA8888);
    clear.fill(Qt::transparent);
    // The palette is built from opaque pixels and there are none, yet the entry must still be
    // complete and readable.
    const BitmapEntry e = encode_and_read(clear, EntryStorage::bmp(8));
    ASSERT_TRUE(e.ok);
    EXPECT_TRUE(std::all_of(e.mask.begin(), e.mask.end(), [](bool m) { return m; }));
}

TEST(EntryStorages, Presets) {
    const EntryStorage png = EntryStorage::png(), bmp32 = EntryStorage::bmp(32), bmp8 = EntryStorage::bmp(8),
                       bmp4 = EntryStorage::bmp(4);
    struct Case {
        IcoPreset preset;
        int side;
        // The order is compared too.
        std::vector<EntryStorage> storages;
    };
    const Case cases[] = {
        {IcoPreset::Modern, 256, {png}},
        {IcoPreset::Modern, 48, {bmp32}},
        {IcoPreset::Modern, 16, {bmp32}},
        {IcoPreset::Classic, 256, {png}},
        {IcoPreset::Classic, 64, {bmp32}},
        {IcoPreset::Classic, 48, {bmp32, bmp8, bmp4}},
        {IcoPreset::Classic, 32, {bmp32, bmp8, bmp4}},
        {IcoPreset::Classic, 16, {bmp32, bmp8, bmp4}},
        {IcoPreset::Classic, 24, {bmp32}},
        {IcoPreset::Smallest, 256, {png}},
        {IcoPreset::Smallest, 16, {png}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preset_storages(c.preset, c.side), c.storages) << int(c.preset) << " " << c.side;
    // PNG storage alone does not ask for the smallest encoding; the preset has to set this option
    // as well.
    EXPECT_TRUE(preset_encode_options(IcoPreset::Smallest).smallest_png);
    EXPECT_FALSE(preset_encode_options(IcoPreset::Classic).smallest_png);
}
