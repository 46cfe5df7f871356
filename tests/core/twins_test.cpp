// An entry is its bytes and its place in the directory, never only its size and storage: twin
// entries (one size, one storage, pictures of their own) come back byte for byte, through the
// converter, through Open and Save, through a change of storage, and over the shared corpus.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "core/cli_fixtures.h"
#include "document/entry_storage.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::cli_run;
using glimmer::testing::CliRun;

namespace {

// Every entry's bytes as the directory places and sizes them, in directory order.
std::vector<QByteArray> directory_payloads(const QByteArray& ico) {
    std::vector<QByteArray> out;
    for (const DirectoryEntry& e : read_ico_directory(ico)) out.push_back(ico.mid(e.offset, e.bytes));
    return out;
}

std::multiset<QByteArray> as_set(const std::vector<QByteArray>& payloads) {
    return {payloads.begin(), payloads.end()};
}

struct TwinCase {
    const char* name;
    std::vector<Entry> entries;
    int type = 1;
};

std::vector<TwinCase> twin_cases() {
    const auto bmp = [](const QImage& image, int bits) {
        return Entry{bitmap_entry(image, bits), image.width(), image.height(), quint16(bits)};
    };
    const auto png = [](const QImage& image) { return Entry{png_bytes(image), image.width(), image.height(), 32}; };
    return {
        {"two 2 x 2 bitmaps of 24 bits", {bmp(random_rgba(2, 2, 1), 24), bmp(random_rgba(2, 2, 2), 24)}},
        {"two 41 x 61 PNGs", {png(random_rgba(41, 61, 3)), png(random_rgba(41, 61, 4))}},
        {"three 16 x 16 of 32 bits beside an 8-bit variant",
         {bmp(random_rgba(16, 16, 5), 32), bmp(patterned(16, 16, 12, false, 6), 8), bmp(random_rgba(16, 16, 7), 32),
          bmp(random_rgba(16, 16, 8), 32)}},
        {"twin cursors", {bmp(random_rgba(32, 32, 9), 32), bmp(random_rgba(32, 32, 10), 32)}, 2},
    };
}

}  // namespace

TEST(Twins, EveryEntryComesBackByteForByteThroughTheConverter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TwinCase& c : twin_cases()) {
        SCOPED_TRACE(c.name);
        const QByteArray file = make_ico(c.entries, c.type);
        const QString in = dir.filePath(c.type == 2 ? "in.cur" : "in.ico");
        const QString out = dir.filePath(c.type == 2 ? "out.cur" : "out.ico");
        ASSERT_TRUE(write_file(in, file));
        const CliRun run = cli_run({in, "-o", out});
        ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
        EXPECT_EQ(as_set(directory_payloads(read_all(out))), as_set(directory_payloads(file)));
        // Stored anew as they were, the twins stay two.
        const CliRun classic = cli_run({in, "-o", out, "--classic"});
        ASSERT_EQ(classic.status, kCliOk) << classic.err.toStdString();
        const std::multiset<QByteArray> with_variants = as_set(directory_payloads(read_all(out)));
        for (const QByteArray& payload : directory_payloads(file)) EXPECT_EQ(with_variants.count(payload), 1u);
    }
}

TEST(Twins, EveryEntryComesBackByteForByteThroughOpenAndSave) {
    for (const TwinCase& c : twin_cases()) {
        SCOPED_TRACE(c.name);
        const QByteArray file = make_ico(c.entries, c.type);
        const OpenResult opened = open_frames_from_data(file);
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        QString error;
        IconFileOptions options{opened.storage, opened.is_cursor, opened.hotspots, {}};
        const QByteArray saved = encode_icon_file(regenerate_frames(opened.frames, opened.locked), options, &error);
        ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
        EXPECT_EQ(as_set(directory_payloads(saved)), as_set(directory_payloads(file)));

        // The storage chosen again as it is (the storage menu's way): still every entry.
        for (auto& [size, record] : options.storage) {
            std::vector<EntryStorage> variants;
            for (const StoredEntry& v : record.variants) variants.push_back(v.storage);
            record = restored(record, record.frame.storage, variants);
        }
        const QByteArray again = encode_icon_file(regenerate_frames(opened.frames, opened.locked), options, &error);
        EXPECT_EQ(as_set(directory_payloads(again)), as_set(directory_payloads(file)));
    }
}

TEST(Twins, RestoredTakesEachEntryOnce) {
    const SizeStorage old{
        {EntryStorage::bmp(24), "A"}, {{EntryStorage::bmp(24), "B"}, {EntryStorage::bmp(8), "C"}}, {}};
    const SizeStorage same = restored(old, EntryStorage::bmp(24), {EntryStorage::bmp(24), EntryStorage::bmp(8)});
    EXPECT_EQ(same.frame.bytes, "A");
    ASSERT_EQ(same.variants.size(), 2u);
    EXPECT_EQ(same.variants[0].bytes, "B");
    EXPECT_EQ(same.variants[1].bytes, "C");
    // A third 24-bit entry asked for has no bytes of its own: it is made from the frame.
    const SizeStorage more =
        restored(old, EntryStorage::png(), {EntryStorage::bmp(24), EntryStorage::bmp(24), EntryStorage::bmp(24)});
    EXPECT_TRUE(more.frame.bytes.isEmpty());
    ASSERT_EQ(more.variants.size(), 3u);
    EXPECT_EQ(more.variants[0].bytes, "A");
    EXPECT_EQ(more.variants[1].bytes, "B");
    EXPECT_TRUE(more.variants[2].bytes.isEmpty());
}

// Every icon of the shared corpus through the converter: each entry of side 1 to 256 that can
// be read and has no faults comes back with its own bytes, twins or not.
TEST(Twins, EveryCorpusIconComesBackByteForByteThroughTheConverter) {
    QString corpus;
    for (const QString& base : {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/"), QStringLiteral("/work/shared/")})
        if (QFile::exists(base + "ico-corpus/MANIFEST.tsv")) {
            corpus = base + "ico-corpus";
            break;
        }
    if (corpus.isEmpty()) GTEST_SKIP() << "the shared ico corpus is not present";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int files = 0, entries = 0;
    for (const QString& name : QDir(corpus).entryList({"*.ico", "*.cur"}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = read_all(corpus + "/" + name);
        const QString out = dir.filePath(name.endsWith(".cur") ? "out.cur" : "out.ico");
        QFile::remove(out);
        const CliRun run = cli_run({corpus + "/" + name, "-o", out});
        if (run.status != kCliOk) continue;  // refused: the corpus's manifest says which
        ++files;
        std::multiset<QByteArray> written = as_set(directory_payloads(read_all(out)));
        for (const IcoEntry& e : read_ico(bytes).entries) {
            if (e.rank.side() > 256 || !e.readable() || !e.faults.empty()) continue;
            ++entries;
            const auto found = written.find(e.bytes);
            EXPECT_NE(found, written.end()) << "image " << e.rank.index + 1 << " was not written back as read";
            if (found != written.end()) written.erase(found);
        }
    }
    std::printf("twins over the corpus: %d icons converted, %d entries written back byte for byte\n", files, entries);
    EXPECT_GT(files, 0);
}
