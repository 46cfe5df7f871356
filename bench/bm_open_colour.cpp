// Opening a big picture tagged with a colour profile: File > Open of the 4096 x 4096 RGBA PNG of
// BM_OpenLargePng carrying a Display P3 profile, every row converted to sRGB on its way to the
// resampler; and the conversion of its rows alone.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QFile>
#include <QTemporaryDir>

#include "colour/colour.h"
#include "large_inputs.h"
#include "open_save/open_save.h"

namespace {

QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray out;
    const auto be32 = [&](quint32 v) {
        for (int s = 24; s >= 0; s -= 8) out.append(char((v >> s) & 0xff));
    };
    be32(quint32(data.size()));
    out.append(body);
    be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    return out;
}

// The big PNG with an iCCP chunk of Display P3 after its IHDR.
QString tagged_input() {
    static QTemporaryDir dir;
    static const QString path = [] {
        QFile in(bench::large_input(dir.path(), false));
        if (!in.open(QIODevice::ReadOnly)) return QString();
        const QByteArray png = in.readAll();
        const QByteArray& icc = glimmer::display_p3_profile();
        uLongf size = compressBound(uLong(icc.size()));
        QByteArray z(qsizetype(size), '\0');
        compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(icc.constData()),
                 uLong(icc.size()));
        z.resize(qsizetype(size));
        const qsizetype after_ihdr = 8 + 25;
        QFile out(dir.filePath(QStringLiteral("p3.png")));
        if (!out.open(QIODevice::WriteOnly)) return QString();
        out.write(png.left(after_ihdr) + chunk("iCCP", QByteArray("Display P3") + QByteArray(2, '\0') + z) +
                  png.mid(after_ihdr));
        return out.fileName();
    }();
    return path;
}

void BM_OpenLargePngDisplayP3(benchmark::State& state) {
    const QString path = tagged_input();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the input");
        return;
    }
    for (auto _ : state) {
        glimmer::OpenResult result = glimmer::open_frames(path);
        if (!result.ok() || result.colour.kind != glimmer::ColourOutcome::Kind::Converted)
            state.SkipWithError("not converted");
        benchmark::DoNotOptimize(result.frames.size());
    }
}
BENCHMARK(BM_OpenLargePngDisplayP3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// Little CMS alone: 4096 rows of 4096 RGBA pixels from Display P3 to sRGB.
void BM_ConvertRowsToSrgb(benchmark::State& state) {
    glimmer::ColourTag tag;
    tag.icc = glimmer::display_p3_profile();
    const glimmer::SrgbConverter converter(tag, glimmer::RowLayout::Rgba8888);
    const QImage rows = bench::photo_like(4096, 64, true).convertToFormat(QImage::Format_RGBA8888);
    std::vector<uchar> out(4096 * 4);
    for (auto _ : state) {
        for (int y = 0; y < 4096; ++y) converter.convert(rows.constScanLine(y % 64), out.data(), 4096);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvertRowsToSrgb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace
