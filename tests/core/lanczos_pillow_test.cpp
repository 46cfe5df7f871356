// Lanczos and nearest-neighbour resampling against the reference: Pillow's Image.resize on
// RGBA images (Debian's python3-pil at /usr/bin/python3), compared bit for bit.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/ico_fixture_builder.h"
#include "document/rgba.h"
#include "icofile/icon_io.h"
#include "support/image_compare.h"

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

struct Job {
    int in_w, in_h, out_w, out_h;
    const char* filter;  // "LANCZOS" or "NEAREST"
    quint32 seed;
};

// Runs every job through Pillow in one process: raw RGBA in, raw RGBA out.
bool run_pillow(const QTemporaryDir& dir, const std::vector<Job>& jobs, QString* log) {
    QString script = QStringLiteral(
        "import sys\nfrom PIL import Image\n"
        "for line in sys.stdin:\n"
        "    src, w, h, ow, oh, f, dst = line.split()\n"
        "    im = Image.frombytes('RGBA', (int(w), int(h)), open(src, 'rb').read())\n"
        "    out = im.resize((int(ow), int(oh)), getattr(Image, f))\n"
        "    assert out.mode == 'RGBA'\n"
        "    open(dst, 'wb').write(out.tobytes())\n");
    QString input;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& j = jobs[i];
        input += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                     .arg(dir.filePath(QStringLiteral("in%1.raw").arg(i)))
                     .arg(j.in_w)
                     .arg(j.in_h)
                     .arg(j.out_w)
                     .arg(j.out_h)
                     .arg(QString::fromLatin1(j.filter))
                     .arg(dir.filePath(QStringLiteral("out%1.raw").arg(i)));
    }
    QProcess p;
    p.start(kPython, {"-c", script});
    if (!p.waitForStarted(30000)) return false;
    p.write(input.toUtf8());
    p.closeWriteChannel();
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *log = QString::fromUtf8(p.readAllStandardError());
    return ok;
}

QByteArray raw(const QImage& rgba) {
    QByteArray out;
    for (int y = 0; y < rgba.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    return out;
}

QImage from_raw(const QByteArray& bytes, int w, int h) {
    QImage img(w, h, QImage::Format_RGBA8888);
    if (bytes.size() != qint64(w) * h * 4) return {};
    for (int y = 0; y < h; ++y) memcpy(img.scanLine(y), bytes.constData() + qint64(y) * w * 4, size_t(w) * 4);
    return img;
}

}  // namespace

TEST(LanczosPillow, BitIdenticalToPillowReducingAndEnlarging) {
    if (!pillow_available()) GTEST_SKIP() << "/usr/bin/python3 with PIL is not installed";
    std::vector<Job> jobs = {
        {256, 256, 128, 128, "LANCZOS", 1}, {256, 256, 64, 64, "LANCZOS", 2},  {256, 256, 32, 32, "LANCZOS", 3},
        {256, 256, 16, 16, "LANCZOS", 4},   {48, 48, 256, 256, "LANCZOS", 5},  {48, 48, 16, 16, "LANCZOS", 6},
        {16, 16, 256, 256, "LANCZOS", 7},   {128, 64, 128, 128, "LANCZOS", 8}, {7, 5, 3, 11, "LANCZOS", 9},
        {1, 1, 16, 16, "LANCZOS", 10},      {256, 256, 64, 64, "NEAREST", 11}, {16, 16, 64, 64, "NEAREST", 12},
        {100, 30, 64, 64, "NEAREST", 13},
    };
    for (int s : {256, 128, 64, 32, 16}) jobs.push_back({300, 200, s, s, "LANCZOS", quint32(100 + s)});
    QTemporaryDir dir;
    std::vector<QImage> inputs;
    for (size_t i = 0; i < jobs.size(); ++i) {
        inputs.push_back(random_rgba(jobs[i].in_w, jobs[i].in_h, jobs[i].seed));
        QFile f(dir.filePath(QStringLiteral("in%1.raw").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(raw(inputs.back()));
    }
    QString log;
    ASSERT_TRUE(run_pillow(dir, jobs, &log)) << log.toStdString();
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& j = jobs[i];
        SCOPED_TRACE(::testing::Message()
                     << j.filter << " " << j.in_w << "x" << j.in_h << " -> " << j.out_w << "x" << j.out_h);
        QFile f(dir.filePath(QStringLiteral("out%1.raw").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QImage expected = from_raw(f.readAll(), j.out_w, j.out_h);
        ASSERT_FALSE(expected.isNull());
        const QImage ours = QByteArray(j.filter) == "LANCZOS" ? resize_lanczos(inputs[i], j.out_w, j.out_h)
                                                              : resize_nearest(inputs[i], j.out_w, j.out_h);
        EXPECT_TRUE(SameRgba(ours, expected));
    }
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
