// Lanczos and nearest-neighbour resampling against the reference: Pillow's Image.resize on
// RGBA images (Debian's python3-pil at /usr/bin/python3), compared bit for bit.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "document/rgba.h"
#include "open_save/open_save.h"
#include "resample/lanczos.h"
#include "resample/resample.h"
#include "resample/square.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

const char* kPython = "/usr/bin/python3";

bool pillow_available() {
    if (!QFile::exists(kPython)) return false;
    QProcess p;
    p.start(kPython, {"-c", "import PIL.Image"});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One resize for Pillow: `input` (RGBA8888) to `out` with the filter named as in PIL.Image.
struct PillowJob {
    QImage input;
    QSize out;
    const char* filter = "LANCZOS";
};

QByteArray raw(const QImage& rgba) {
    QByteArray out;
    for (int y = 0; y < rgba.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    return out;
}

// Runs every job through Pillow in one process, raw RGBA in and out; the results in job
// order, or an empty list with `log` set.
std::vector<QImage> pillow_resize(const std::vector<PillowJob>& jobs, QString* log) {
    const QString script = QStringLiteral(
        "import sys\nfrom PIL import Image\n"
        "for line in sys.stdin:\n"
        "    src, w, h, ow, oh, f, dst = line.split()\n"
        "    im = Image.frombytes('RGBA', (int(w), int(h)), open(src, 'rb').read())\n"
        "    out = im.resize((int(ow), int(oh)), getattr(Image, f))\n"
        "    assert out.mode == 'RGBA'\n"
        "    open(dst, 'wb').write(out.tobytes())\n");
    QTemporaryDir dir;
    QString input;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const PillowJob& j = jobs[i];
        const QString in = dir.filePath(QStringLiteral("in%1.raw").arg(i));
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(raw(j.input)) <= 0) return {};
        input += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                     .arg(in)
                     .arg(j.input.width())
                     .arg(j.input.height())
                     .arg(j.out.width())
                     .arg(j.out.height())
                     .arg(QString::fromLatin1(j.filter))
                     .arg(dir.filePath(QStringLiteral("out%1.raw").arg(i)));
    }
    QProcess p;
    p.start(kPython, {"-c", script});
    if (!p.waitForStarted(30000)) return {};
    p.write(input.toUtf8());
    p.closeWriteChannel();
    const bool ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *log = QString::fromUtf8(p.readAllStandardError());
    if (!ok) return {};
    std::vector<QImage> out;
    for (size_t i = 0; i < jobs.size(); ++i) {
        QFile f(dir.filePath(QStringLiteral("out%1.raw").arg(i)));
        if (!f.open(QIODevice::ReadOnly)) return {};
        out.push_back(glimmer::testing::image_from_rgba_bytes(f.readAll(), jobs[i].out.width(), jobs[i].out.height()));
    }
    return out;
}

// `rgba` without its alpha channel, as RGB888.
QImage rgb_only(const QImage& rgba) {
    QImage rgb(rgba.size(), QImage::Format_RGB888);
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x) memcpy(rgb.scanLine(y) + 3 * x, rgba.constScanLine(y) + 4 * x, 3);
    return rgb;
}

// The picture on a transparent square, placed as the streaming resampler places it.
QImage on_square(const QImage& picture) {
    const SquarePlacement p = centred_on_square(picture.width(), picture.height());
    QImage square(p.side, p.side, QImage::Format_RGBA8888);
    square.fill(0);
    const QImage rgba = to_rgba(picture);
    for (int y = 0; y < rgba.height(); ++y)
        memcpy(square.scanLine(p.top + y) + 4 * p.left, rgba.constScanLine(y), size_t(rgba.width()) * 4);
    return square;
}

}  // namespace

TEST(LanczosPillow, BitIdenticalToPillowReducingAndEnlarging) {
    if (!pillow_available()) GTEST_SKIP() << "/usr/bin/python3 with PIL is not installed";
    struct Case {
        int in_w, in_h, out_w, out_h;
        const char* filter;
    };
    std::vector<Case> cases = {
        {256, 256, 128, 128, "LANCZOS"}, {256, 256, 64, 64, "LANCZOS"},  {256, 256, 32, 32, "LANCZOS"},
        {256, 256, 16, 16, "LANCZOS"},   {48, 48, 256, 256, "LANCZOS"},  {48, 48, 16, 16, "LANCZOS"},
        {16, 16, 256, 256, "LANCZOS"},   {128, 64, 128, 128, "LANCZOS"}, {7, 5, 3, 11, "LANCZOS"},
        {1, 1, 16, 16, "LANCZOS"},       {256, 256, 64, 64, "NEAREST"},  {16, 16, 64, 64, "NEAREST"},
        {100, 30, 64, 64, "NEAREST"},
    };
    for (int s : {256, 128, 64, 32, 16}) cases.push_back({300, 200, s, s, "LANCZOS"});
    std::vector<PillowJob> jobs;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        jobs.push_back({random_rgba(c.in_w, c.in_h, quint32(i + 1)), QSize(c.out_w, c.out_h), c.filter});
    }
    QString log;
    const std::vector<QImage> expected = pillow_resize(jobs, &log);
    ASSERT_EQ(expected.size(), jobs.size()) << log.toStdString();
    for (size_t i = 0; i < jobs.size(); ++i) {
        const PillowJob& j = jobs[i];
        SCOPED_TRACE(::testing::Message() << j.filter << " " << j.input.width() << "x" << j.input.height() << " -> "
                                          << j.out.width() << "x" << j.out.height());
        ASSERT_FALSE(expected[i].isNull());
        const QImage ours = QByteArray(j.filter) == "LANCZOS" ? resize_lanczos(j.input, j.out.width(), j.out.height())
                                                              : resize_nearest(j.input, j.out.width(), j.out.height());
        EXPECT_TRUE(SameRgba(ours, expected[i]));
    }
}

// The streaming resampler, fed row by row, makes every target of one pass exactly as Pillow
// resizes the whole picture, with every vector unit of this processor: big pictures (two
// threads), RGB rows, pictures centred on a transparent square, targets of any shape.
TEST(LanczosPillow, StreamedTargetsAreBitIdenticalWithEveryKernel) {
    if (!pillow_available()) GTEST_SKIP() << "/usr/bin/python3 with PIL is not installed";
    struct Case {
        const char* name;
        QImage picture;  // RGBA8888 or RGB888
        bool centre;
        std::vector<QSize> targets;
    };
    const std::vector<Case> cases = {
        {"big RGBA, five sizes and odd shapes",
         random_rgba(1030, 1040, 41),
         false,
         {{256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}, {300, 17}, {1030, 9}, {5, 1040}}},
        {"big RGB", rgb_only(random_rgba(1200, 900, 42)), false, {{256, 256}, {16, 16}}},
        {"portrait RGB centred", rgb_only(random_rgba(70, 131, 43)), true, {{256, 256}, {131, 131}, {64, 64}, {1, 1}}},
        {"landscape RGBA centred, two threads", random_rgba(1500, 701, 44), true, {{256, 256}, {32, 32}}},
        {"one row", random_rgba(97, 1, 45), true, {{48, 48}, {97, 97}}},
    };
    std::vector<PillowJob> jobs;
    for (const Case& c : cases) {
        const QImage canvas = c.centre ? on_square(c.picture) : to_rgba(c.picture);
        for (const QSize& size : c.targets) jobs.push_back({canvas, size});
    }
    QString log;
    const std::vector<QImage> expected = pillow_resize(jobs, &log);
    ASSERT_EQ(expected.size(), jobs.size()) << log.toStdString();

    for (const std::string& kernel : lanczos_kernel_choices()) {
        ASSERT_TRUE(use_lanczos_kernels(kernel));
        size_t job = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << kernel << ", " << c.name);
            LanczosSink sink(c.targets, c.centre);
            ASSERT_TRUE(feed_image(c.picture, sink));
            const std::vector<QImage> ours = sink.finish();
            ASSERT_EQ(ours.size(), c.targets.size());
            for (size_t t = 0; t < ours.size(); ++t, ++job)
                EXPECT_TRUE(SameRgba(ours[t], expected[job])) << "target " << t;
        }
    }
    use_lanczos_kernels({});
}

TEST(Lanczos, SameSizeGivesTheImageBackAndBadSizesGiveNothing) {
    const QImage img = random_rgba(64, 64, 77);
    const QImage same = resize_lanczos(img, 64, 64);
    EXPECT_TRUE(SameRgba(same, img));
    EXPECT_EQ(same.constBits(), img.constBits());
    EXPECT_TRUE(SameRgba(resize_nearest(img, 64, 64), img));
    EXPECT_TRUE(resize_lanczos(img, 0, 16).isNull());
    EXPECT_TRUE(resize_lanczos(QImage(), 16, 16).isNull());
    // A uniform opaque image stays exactly uniform (the weights of every output sum to one).
    QImage flat(32, 32, QImage::Format_RGBA8888);
    flat.fill(QColor(10, 200, 30, 255));
    const QImage small = resize_lanczos(flat, 16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel_at(small, x, y), (Rgba{10, 200, 30, 255}));
}

TEST(LanczosSink, CanvasSizedTargetIsTheStraightCanvasAndIncompletePicturesGiveNothing) {
    // Semi-transparent pixels would not survive premultiplying and back: the copy is exact.
    const QImage picture = random_rgba(40, 25, 5);
    LanczosSink sink(std::vector<QSize>{{40, 40}, {8, 8}}, true);
    ASSERT_TRUE(feed_image(picture, sink));
    EXPECT_EQ(sink.canvas_size(), QSize(40, 40));
    const std::vector<QImage> out = sink.finish();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(SameRgba(out[0], on_square(picture)));
    EXPECT_EQ(pixel_at(out[0], 0, 0), (Rgba{0, 0, 0, 0}));  // top margin: (40 - 25) / 2 = 7 rows
    EXPECT_EQ(pixel_at(out[0], 5, 6), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel_at(out[0], 5, 7), pixel_at(picture, 5, 0));
    EXPECT_TRUE(SameRgba(out[1], resize_lanczos(on_square(picture), 8, 8)));

    const QImage rgba = random_rgba(16, 4, 6);
    struct Case {
        const char* name;
        std::vector<int> rows;  // the rows handed over, in this order
    };
    const Case cases[] = {{"a row missing at the end", {0, 1, 2}},
                          {"a row twice", {0, 1, 1, 2, 3}},
                          {"rows out of order", {0, 2, 1, 3}},
                          {"no rows", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanczosSink partial(std::vector<QSize>{{4, 4}});
        ASSERT_TRUE(partial.begin({16, 4, RowLayout::Rgba8888}));
        for (int y : c.rows) partial.row(y, rgba.constScanLine(y));
        EXPECT_TRUE(partial.finish().empty());
    }

    LanczosSink declines([](QSize) { return std::vector<QSize>{}; }, false);
    EXPECT_FALSE(declines.begin({16, 4, RowLayout::Rgba8888}));
    EXPECT_TRUE(declines.finish().empty());
}
