#pragma once
// Inputs for the glimmerdraw-ico tests, made by code: pictures with every kind of pixel
// (opaque, half transparent, fully transparent with colour left in it) and ICO files built
// byte by byte, so that neither depends on the codec under test.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtEndian>
#include <vector>

#include "icofile/cli/cli.h"
#include "icofile/icon_io.h"

namespace glimmer::testing {

// A picture whose every pixel differs from its neighbours, with alpha from 0 to 255.
inline QImage cli_pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            p[4 * x + 0] = uchar((x * 7 + y * 3 + seed * 41) & 0xff);
            p[4 * x + 1] = uchar((x * x + y * 5 + seed) & 0xff);
            p[4 * x + 2] = uchar((y * y / 3 + x + seed * 13) & 0xff);
            // A transparent band (its colour must still come out of the resampler right),
            // then a ramp of alpha values.
            p[4 * x + 3] = (x + y) % 17 == 0 ? 0 : uchar(((x ^ y) * 5 + seed) & 0xff);
        }
    }
    return image;
}

inline QByteArray cli_encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A 32-bit ICO bitmap entry (BITMAPINFOHEADER, bottom-up BGRA rows, AND mask).
inline QByteArray cli_bmp32_entry(const QImage& rgba) {
    const int w = rgba.width(), h = rgba.height();
    QByteArray out(40, '\0');
    qToLittleEndian<quint32>(40, out.data());
    qToLittleEndian<qint32>(w, out.data() + 4);
    qToLittleEndian<qint32>(2 * h, out.data() + 8);
    qToLittleEndian<quint16>(1, out.data() + 12);
    qToLittleEndian<quint16>(32, out.data() + 14);
    for (int y = h - 1; y >= 0; --y) {
        const uchar* p = rgba.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const char bgra[4] = {char(p[4 * x + 2]), char(p[4 * x + 1]), char(p[4 * x]), char(p[4 * x + 3])};
            out.append(bgra, 4);
        }
    }
    const int mask_row = (w + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(mask_row, '\0');
        for (int x = 0; x < w; ++x)
            if (rgba.constScanLine(y)[4 * x + 3] == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

// An 8-bit palette entry of `size` x `size`: a grey ramp, the left column transparent by mask.
inline QByteArray cli_bmp8_entry(int size) {
    QByteArray out(40, '\0');
    qToLittleEndian<quint32>(40, out.data());
    qToLittleEndian<qint32>(size, out.data() + 4);
    qToLittleEndian<qint32>(2 * size, out.data() + 8);
    qToLittleEndian<quint16>(1, out.data() + 12);
    qToLittleEndian<quint16>(8, out.data() + 14);
    for (int i = 0; i < 256; ++i) {
        const char bgrx[4] = {char(i), char(i), char(255 - i), 0};
        out.append(bgrx, 4);
    }
    const int row_bytes = (size + 3) / 4 * 4;
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(row_bytes, '\0');
        for (int x = 0; x < size; ++x) row[x] = char((x * 16 + y) & 0xff);
        out.append(row);
    }
    const int mask_row = (size + 31) / 32 * 4;
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(mask_row, '\0');
        row[0] = char(0x80);
        out.append(row);
    }
    return out;
}

// One entry of a hand-built ICO: its data and what the directory says about it.
struct CliRawEntry {
    QByteArray data;
    int dir_width;  // 256 is written as 0
    int dir_height;
    int dir_bpp;  // real files often say 0 here
};

inline QByteArray cli_build_ico(const std::vector<CliRawEntry>& entries, quint16 type = 1) {
    QByteArray out(6 + 16 * int(entries.size()), '\0');
    qToLittleEndian<quint16>(type, out.data() + 2);
    qToLittleEndian<quint16>(quint16(entries.size()), out.data() + 4);
    quint32 offset = quint32(out.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        char* d = out.data() + 6 + 16 * i;
        d[0] = char(entries[i].dir_width & 0xff);
        d[1] = char(entries[i].dir_height & 0xff);
        qToLittleEndian<quint16>(1, d + 4);
        qToLittleEndian<quint16>(quint16(entries[i].dir_bpp), d + 6);
        qToLittleEndian<quint32>(quint32(entries[i].data.size()), d + 8);
        qToLittleEndian<quint32>(offset, d + 12);
        offset += quint32(entries[i].data.size());
    }
    for (const CliRawEntry& e : entries) out.append(e.data);
    return out;
}

// The directory of an ICO file as its bytes state it, read without the codec.
struct CliDirEntry {
    int width = 0;
    int height = 0;
    int bpp = 0;
    quint32 bytes = 0;
    quint32 offset = 0;
    bool png = false;
};

inline std::vector<CliDirEntry> cli_read_directory(const QByteArray& ico) {
    std::vector<CliDirEntry> out;
    if (ico.size() < 6) return out;
    const int count = qFromLittleEndian<quint16>(ico.constData() + 4);
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const char* d = ico.constData() + 6 + 16 * i;
        CliDirEntry e;
        e.width = uchar(d[0]) == 0 ? 256 : uchar(d[0]);
        e.height = uchar(d[1]) == 0 ? 256 : uchar(d[1]);
        e.bpp = qFromLittleEndian<quint16>(d + 6);
        e.bytes = qFromLittleEndian<quint32>(d + 8);
        e.offset = qFromLittleEndian<quint32>(d + 12);
        e.png = ico.mid(e.offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
        out.push_back(e);
    }
    return out;
}

inline bool cli_write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray cli_read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the converter says about a file it could not open or write:
// "glimmerdraw-ico: Cannot open “PATH”: description", or the description as it is when it
// names the file already ("Cannot write “PATH”: ...").
inline QString cli_message(const QString& path, const QString& description) {
    return "glimmerdraw-ico: " + glimmer::name_open_error(path, description) + "\n";
}

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

inline CliRun cli_run(const QStringList& args) {
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = glimmer::run_cli(args, out, err);
    out.flush();
    err.flush();
    return run;
}

}  // namespace glimmer::testing
