#pragma once

// Running the peers from Debian that the tests compare with (Pillow through /usr/bin/python3,
// ImageMagick, icoutils, icnsutils), and the raw RGBA they print.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstring>

namespace glimmer::fixtures {

struct PeerRun {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

inline PeerRun run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    PeerRun r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000)) return r;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    r.ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline bool has_program(const QString& name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Debian's python3 with the Pillow plug-in `module` (PIL.IcoImagePlugin, PIL.IcnsImagePlugin).
inline bool has_pillow(const QString& module = QStringLiteral("PIL.IcoImagePlugin")) {
    return QFile::exists("/usr/bin/python3") && run("/usr/bin/python3", {"-c", "import " + module}).ok;
}

inline QImage from_raw(const QByteArray& bytes, int w, int h) {
    if (bytes.size() != qint64(w) * h * 4) return {};
    QImage img(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) memcpy(img.scanLine(y), bytes.constData() + qint64(y) * w * 4, size_t(w) * 4);
    return img;
}

}  // namespace glimmer::fixtures
