// Icon files as they were: every entry kept with its storage and bytes, cursors with their
// hotspots, through the document, Save and the command line; icotool (icoutils) as the peer
// that reads what we write.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "cli_fixtures.h"
#include "document/icon_document.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::cli_run;
using glimmer::testing::CliRun;
using glimmer::testing::SameRgba;

namespace {

QByteArray nine_entry_icon() {
    for (const QString& dir :
         {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/ico-corpus"), QStringLiteral("/work/shared/ico-corpus")}) {
        QFile f(dir + "/imagers_multiple_entries_with_different_bit_depth.ico");
        if (f.open(QIODevice::ReadOnly)) return f.readAll();
    }
    return {};
}

// The document that Open makes of `bytes`.
void open_into(IconDocument& doc, const QByteArray& bytes, const QString& path) {
    OpenResult opened = open_frames_from_data(bytes);
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    doc.replace_from_open(std::move(opened.frames), std::move(opened.locked), path,
                          opened.is_cursor ? FileKind::Cursor : FileKind::Icon, std::move(opened.storage),
                          std::move(opened.hotspots));
}

// What Save writes of `doc` (regenerate_frames and the document's storage and hotspots).
QByteArray saved(const IconDocument& doc, bool cursor) {
    QString error;
    const QByteArray bytes = encode_icon_file(regenerate_frames(doc.frames(), doc.locked_frames()),
                                              {doc.storage_records(), cursor, doc.hotspots(), {}}, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    return bytes;
}

std::multiset<QByteArray> payloads(const QByteArray& ico) {
    std::multiset<QByteArray> out;
    for (const DirectoryEntry& e : read_ico_directory(ico)) out.insert(ico.mid(e.offset, e.bytes));
    return out;
}

int common_payloads(const QByteArray& a, const QByteArray& b) {
    std::multiset<QByteArray> left = payloads(a);
    int same = 0;
    for (const QByteArray& p : payloads(b))
        if (const auto found = left.find(p); found != left.end()) {
            left.erase(found);
            ++same;
        }
    return same;
}

// `icotool -l` of `ico`, written to `dir`; empty when icotool is not installed.
QString icotool_list(const QTemporaryDir& dir, const QByteArray& ico) {
    if (QStandardPaths::findExecutable("icotool").isEmpty()) return {};
    const QString path = dir.filePath("listed.cur");
    EXPECT_TRUE(write_file(path, ico));
    QProcess p;
    p.start("icotool", {"-l", path});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A 32 x 32 cursor with its hotspot at (5, 7).
QByteArray cursor_32() {
    return make_ico({{bitmap_entry(gradient_pattern(32, 32, 3), 32), 32, 32, 7, 5}}, 2);
}

}  // namespace

// The nine entries (4-bit 32 and 16; 8-bit 48, 32 and 16; 32-bit 48, 32, 24 and 16): opened
// and saved unchanged, the very bytes; one pixel changed, every entry is still there and
// only the changed size's are made again.
TEST(IcoStore, TheNineEntryIconKeepsEveryEntry) {
    const QByteArray original = nine_entry_icon();
    if (original.isEmpty()) GTEST_SKIP() << "the shared corpus is not present";
    IconDocument doc;
    open_into(doc, original, "/tmp/nine.ico");
    EXPECT_EQ(doc.frames().size(), 4u);  // 48, 32, 24, 16 and nothing invented
    EXPECT_EQ(doc.storage(48), EntryStorage::bmp(32));
    ASSERT_EQ(doc.variants(48).size(), 1u);
    EXPECT_EQ(doc.variants(48)[0].bits_per_pixel, 8);
    EXPECT_EQ(doc.variants(48)[0].palette.size(), 256u);
    EXPECT_EQ(doc.variants(32).size(), 2u);
    EXPECT_TRUE(doc.size_unchanged(48));

    const QByteArray unchanged = saved(doc, false);
    EXPECT_EQ(unchanged.size(), 26014);
    EXPECT_EQ(common_payloads(unchanged, original), 9);

    // The 24 has one entry, 32-bit: it alone is made again.
    doc.begin_stroke();
    doc.set_pixels(24, std::vector<PixelPos>{{3, 3}}, Rgba{1, 2, 3, 255});
    doc.settle_stroke();
    EXPECT_FALSE(doc.size_unchanged(24));
    const QByteArray edited24 = saved(doc, false);
    EXPECT_EQ(read_ico_directory(edited24).size(), 9u);
    EXPECT_EQ(common_payloads(edited24, original), 8);
    doc.undo();
    EXPECT_EQ(saved(doc, false), unchanged);

    // The 48 and its 8-bit variant, made again from the edited frame with the variant's palette.
    doc.set_pixels(48, std::vector<PixelPos>{{10, 10}}, Rgba{0, 0, 0, 255});
    const QByteArray edited48 = saved(doc, false);
    EXPECT_EQ(read_ico_directory(edited48).size(), 9u);
    EXPECT_EQ(common_payloads(edited48, original), 7);
}

// --storage stores the whole icon anew: one entry per size, made from its image.
TEST(IcoStore, AStorageChoiceOnTheCommandLineStoresEverySizeAnew) {
    const QByteArray original = nine_entry_icon();
    if (original.isEmpty()) GTEST_SKIP() << "the shared corpus is not present";
    QTemporaryDir dir;
    const QString in = dir.filePath("nine.ico"), out = dir.filePath("anew.ico");
    ASSERT_TRUE(write_file(in, original));
    const CliRun run = cli_run({in, "-o", out, "--storage", "auto"});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    std::vector<std::pair<int, int>> entries;  // width, bits per pixel
    for (const DirectoryEntry& e : read_ico_directory(read_all(out))) entries.emplace_back(e.width, e.bpp);
    EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{48, 32}, {32, 32}, {24, 32}, {16, 32}}));
    IconDocument before, after;
    open_into(before, original, in);
    open_into(after, read_all(out), out);
    for (int size : {48, 32, 24, 16}) EXPECT_TRUE(SameRgba(after.frames().at(size), before.frames().at(size))) << size;
}

// A cursor opened, its hotspot moved as an undo step and saved: icotool reads the new hotspot.
TEST(IcoStore, ACursorsMovedHotspotIsWhatIcotoolReads) {
    QTemporaryDir dir;
    IconDocument doc;
    open_into(doc, cursor_32(), "/tmp/pointer.cur");
    EXPECT_EQ(doc.file_kind(), FileKind::Cursor);
    EXPECT_EQ(doc.hotspot(32), QPoint(5, 7));
    EXPECT_FALSE(doc.set_hotspot(32, {32, 0}));  // outside the frame
    EXPECT_FALSE(doc.set_hotspot(32, {5, 7}));   // there already
    EXPECT_FALSE(doc.is_modified());
    ASSERT_TRUE(doc.set_hotspot(32, {20, 9}));
    EXPECT_TRUE(doc.is_modified());
    const QByteArray moved = saved(doc, true);
    EXPECT_EQ(get_le16(moved, 2), 2u);  // a cursor
    EXPECT_EQ(get_le16(moved, 6 + 4), 20u);
    EXPECT_EQ(get_le16(moved, 6 + 6), 9u);
    const QString listed = icotool_list(dir, moved);
    if (listed.isEmpty()) GTEST_SKIP() << "icotool is not installed";
    EXPECT_TRUE(listed.contains("--cursor")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("--hotspot-x=20 --hotspot-y=9")) << listed.toStdString();
}

TEST(IcoStore, HotspotsAreUndoStepsAndAnAddedFrameGetsTheLargestsScaled) {
    IconDocument doc;
    open_into(doc, cursor_32(), "/tmp/pointer.cur");
    ASSERT_TRUE(doc.set_hotspot(32, {20, 9}));
    doc.undo();
    EXPECT_EQ(doc.hotspot(32), QPoint(5, 7));
    EXPECT_FALSE(doc.is_modified());
    doc.redo();
    EXPECT_EQ(doc.hotspot(32), QPoint(20, 9));

    // Scaled from the largest frame: the pixel under the centre of (20, 9).
    ASSERT_TRUE(doc.add_frame(16, blank_frame(16)));
    EXPECT_EQ(doc.hotspot(16), QPoint(10, 4));
    ASSERT_TRUE(doc.add_frame(64, blank_frame(64)));
    EXPECT_EQ(doc.hotspot(64), QPoint(41, 19));
    doc.undo();
    EXPECT_FALSE(doc.hotspots().count(64));
    EXPECT_TRUE(doc.remove_frame(16));
    EXPECT_FALSE(doc.hotspots().count(16));
    doc.undo();
    EXPECT_EQ(doc.hotspot(16), QPoint(10, 4));

    // An icon has none until one is set; then every size has one.
    IconDocument icon;
    EXPECT_FALSE(icon.has_hotspots());
    ASSERT_TRUE(icon.add_frame(48, blank_frame(48)));
    EXPECT_FALSE(icon.has_hotspots());
    ASSERT_TRUE(icon.set_hotspot(256, {255, 128}));
    EXPECT_EQ(icon.hotspots().size(), 6u);
    EXPECT_EQ(icon.hotspot(16), QPoint(15, 8));
}

TEST(IcoStore, ScaledHotspotsStayInsideTheFrame) {
    struct Case {
        QPoint from;
        int from_side, to_side;
        QPoint want;
    };
    const Case cases[] = {
        {{0, 0}, 32, 16, {0, 0}}, {{31, 31}, 32, 16, {15, 15}}, {{31, 31}, 32, 64, {63, 63}}, {{5, 7}, 32, 48, {8, 11}},
        {{5, 7}, 32, 32, {5, 7}}, {{255, 0}, 256, 1, {0, 0}},   {{0, 0}, 1, 256, {128, 128}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaled_hotspot(c.from, c.from_side, c.to_side), c.want) << c.from_side << " -> " << c.to_side;
}

// A storage choice is an undo step; an entry whose storage stays keeps its bytes as read.
TEST(IcoStore, StorageChoicesKeepTheBytesOfWhatStays) {
    const QByteArray original = make_ico({{bitmap_entry(gradient_pattern(32, 32, 1), 32), 32, 32, 32},
                                          {bitmap_entry(patterned(32, 32, 12, true, 2), 8), 32, 32, 8}});
    IconDocument doc;
    open_into(doc, original, "/tmp/two.ico");
    const std::vector<EntryStorage> variants = doc.variants(32);
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(variants[0].bits_per_pixel, 8);
    EXPECT_FALSE(doc.set_storage(32, EntryStorage::bmp(32), variants));  // nothing would change
    ASSERT_TRUE(doc.set_storage(32, EntryStorage::png(), variants));
    EXPECT_TRUE(doc.is_modified());
    EXPECT_EQ(doc.storage(32), EntryStorage::png());
    const QByteArray as_png = saved(doc, false);
    const std::vector<DirectoryEntry> dir = read_ico_directory(as_png);
    ASSERT_EQ(dir.size(), 2u);
    EXPECT_TRUE(dir[0].png);
    EXPECT_EQ(common_payloads(as_png, original), 1);  // the 8-bit entry, as read
    doc.undo();
    EXPECT_EQ(saved(doc, false).size(), original.size());
    EXPECT_FALSE(doc.is_modified());
    EXPECT_FALSE(doc.set_storage(20, EntryStorage::png(), {}));  // no such size
}

// Frames wider than an icon holds are never written into one; nothing else is.
TEST(IcoStore, SaveWritesNothingWiderThan256) {
    FrameMap frames{{512, blank_frame(512)}, {32, blank_frame(32)}};
    QString error;
    const QByteArray ico = encode_icon_file(frames, {}, &error);
    ASSERT_EQ(read_ico_directory(ico).size(), 1u);
    EXPECT_EQ(read_ico_directory(ico)[0].width, 32);
    EXPECT_TRUE(encode_icon_file({{512, blank_frame(512)}}, {}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// glimmerdraw-ico: a cursor from --hotspot (scaled for every size) or from a ".cur" name,
// --list with the hotspots, and the storage options.
TEST(IcoStore, TheCommandLineWritesCursorsAndStorage) {
    QTemporaryDir dir;
    const QString png = dir.filePath("logo.png");
    ASSERT_TRUE(gradient_pattern(64, 64, 4).save(png, "PNG"));
    const QString cur = dir.filePath("pointer.cur");
    CliRun run = cli_run({png, "-o", cur, "--hotspot", "10,20", "--sizes", "64,32"});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    run = cli_run({"--list", cur});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_EQ(run.out, "1\t64x64\t32\tBMP\t16936\t10,20\n2\t32x32\t32\tBMP\t4264\t5,10\n");
    const QString listed = icotool_list(dir, read_all(cur));
    if (!listed.isEmpty()) {
        EXPECT_TRUE(listed.contains("--hotspot-x=10 --hotspot-y=20")) << listed.toStdString();
    }

    // A cursor in, a cursor out: its own hotspots, an added size's scaled.
    const QString in = dir.filePath("in.cur");
    ASSERT_TRUE(write_file(in, cursor_32()));
    const QString out = dir.filePath("out.cur");
    ASSERT_EQ(cli_run({in, "-o", out, "--sizes", "32,16"}).status, kCliOk);
    EXPECT_TRUE(cli_run({"--list", out}).out.endsWith("\t5,7\n2\t16x16\t32\tBMP\t1128\t2,3\n"));
    // ... and to an .ico name an icon.
    const QString ico = dir.filePath("out.ico");
    ASSERT_EQ(cli_run({in, "-o", ico}).status, kCliOk);
    EXPECT_EQ(get_le16(read_all(ico), 2), 1u);

    struct Case {
        QStringList options;
        std::vector<std::pair<int, bool>> entries;  // (width, PNG) in order
    };
    const Case cases[] = {
        {{}, {{256, true}, {128, false}, {64, false}, {32, false}, {16, false}}},
        {{"--storage", "png"}, {{256, true}, {128, true}, {64, true}, {32, true}, {16, true}}},
        {{"--storage=bmp"}, {{256, false}, {128, false}, {64, false}, {32, false}, {16, false}}},
        {{"--smallest"}, {{256, true}, {128, true}, {64, true}, {32, true}, {16, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QString target = dir.filePath("stored.ico");
        run = cli_run(QStringList{png, "-o", target} + c.options);
        ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
        std::vector<std::pair<int, bool>> entries;
        for (const DirectoryEntry& e : read_ico_directory(read_all(target))) entries.emplace_back(e.width, e.png);
        EXPECT_EQ(entries, c.entries);
    }
}

// An ICO gives the converter its own sizes only; --standard-sizes adds the others.
TEST(IcoStore, TheCommandLineFollowsTheEditorOnAnIconsSizes) {
    const QByteArray original = nine_entry_icon();
    if (original.isEmpty()) GTEST_SKIP() << "the shared corpus is not present";
    QTemporaryDir dir;
    const QString in = dir.filePath("nine.ico");
    ASSERT_TRUE(write_file(in, original));
    const QString out = dir.filePath("out.ico");
    ASSERT_EQ(cli_run({in, "-o", out}).status, kCliOk);
    EXPECT_EQ(read_all(out).size(), 26014);
    EXPECT_EQ(common_payloads(read_all(out), original), 9);
    ASSERT_EQ(cli_run({in, "-o", out, "--standard-sizes"}).status, kCliOk);
    std::set<int> widths;
    for (const DirectoryEntry& e : read_ico_directory(read_all(out))) widths.insert(e.width);
    EXPECT_EQ(widths, (std::set<int>{256, 128, 64, 48, 32, 24, 16}));
    EXPECT_EQ(common_payloads(read_all(out), original), 9);
}
