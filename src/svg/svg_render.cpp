// The client side of the SVG renderer process.
#include "svg/svg_render.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <csignal>

#include "codecs/byte_view.h"
#include "svg/common/svg_protocol.h"
#include "svg/svg_input.h"

namespace glimmer {
namespace {

namespace proto = svg_protocol;

const QString kRendererName = QStringLiteral("glimmerdraw-svg-render");

QString not_rendered(const QString& why) {
    return QStringLiteral("The picture could not be rendered: %1.").arg(why);
}

QString seconds(int ms) {
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

// The request without the text, which follows it (written apart: it can be 64 MB).
QByteArray request_head(const QByteArray& svg_text, const std::vector<int>& sides) {
    QByteArray head(proto::kRequestMagic, sizeof proto::kRequestMagic);
    put_u32(head, quint32(sides.size()));
    for (int side : sides) put_u32(head, quint32(side));
    put_u32(head, quint32(svg_text.size()));
    return head;
}

// Set in the child between fork and exec (only async-signal-safe calls).
struct ChildLimits {
    rlim_t address_space;
    rlim_t cpu_seconds;
    void apply() const {
        const rlimit as{address_space, address_space};
        setrlimit(RLIMIT_AS, &as);
        const rlimit cpu{cpu_seconds, cpu_seconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        // A renderer that crashes on a hostile picture leaves no core file behind.
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
        // And it does not outlive the program that started it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    }
};

}  // namespace

SvgRendererSettings& svg_renderer_settings() {
    static SvgRendererSettings settings;
    return settings;
}

bool parse_svg_answer(const QByteArray& answer, const std::vector<int>& sides, std::map<int, QImage>* frames,
                      QString* error) {
    const QString unreadable = not_rendered(QStringLiteral("the renderer's answer could not be read"));
    const ByteView v(answer);
    if (!v.has(0, sizeof proto::kAnswerMagic) ||
        !std::equal(proto::kAnswerMagic, proto::kAnswerMagic + sizeof proto::kAnswerMagic, answer.constData())) {
        *error = unreadable;
        return false;
    }
    qint64 at = sizeof proto::kAnswerMagic;
    quint32 status = 0;
    if (!v.u32(at, &status)) {
        *error = unreadable;
        return false;
    }
    at += 4;
    if (status == proto::kStatusRefused) {
        quint32 length = 0;
        if (!v.u32(at, &length) || length > proto::kMaxMessageBytes || !v.has(at + 4, length) ||
            at + 4 + length != v.size()) {
            *error = unreadable;
            return false;
        }
        const QString message = QString::fromUtf8(answer.constData() + at + 4, length).simplified();
        *error = QStringLiteral("The SVG picture could not be read: %1").arg(message);
        if (!error->endsWith(QLatin1Char('.'))) *error += QLatin1Char('.');
        return false;
    }
    if (status == proto::kStatusChecked) {
        quint32 kind = 0, line = 0, column = 0, length = 0;
        if (!v.u32(at, &kind) || !v.u32(at + 4, &line) || !v.u32(at + 8, &column) || !v.u32(at + 12, &length) ||
            kind == quint32(svg_checks::Refusal::None) || kind > quint32(svg_checks::Refusal::Last) ||
            length > proto::kMaxNameBytes || !v.has(at + 16, length) || at + 16 + length != v.size()) {
            *error = unreadable;
            return false;
        }
        *error = svg_refusal_message(svg_checks::Refusal(kind), line, column,
                                     QString::fromUtf8(answer.constData() + at + 16, length));
        return false;
    }
    quint32 count = 0;
    if (status != proto::kStatusFrames || !v.u32(at, &count) || count != sides.size()) {
        *error = unreadable;
        return false;
    }
    at += 4;
    std::map<int, QImage> out;
    for (int side : sides) {
        quint32 got = 0;
        const qint64 bytes = qint64(side) * side * 4;
        if (!v.u32(at, &got) || got != quint32(side) || !v.has(at + 4, bytes)) {
            *error = unreadable;
            return false;
        }
        QImage frame(side, side, QImage::Format_RGBA8888);
        if (frame.isNull()) {
            *error = not_rendered(QStringLiteral("out of memory"));
            return false;
        }
        for (int y = 0; y < side; ++y)
            std::memcpy(frame.scanLine(y), answer.constData() + at + 4 + qint64(y) * side * 4, size_t(side) * 4);
        out[side] = std::move(frame);
        at += 4 + bytes;
    }
    if (at != v.size()) {
        *error = unreadable;
        return false;
    }
    *frames = std::move(out);
    return true;
}

SvgFrames render_svg(const QByteArray& svg_text, const std::vector<int>& sides, std::stop_token cancel) {
    SvgFrames result;
    if (cancel.stop_requested()) {
        result.error = not_rendered(QStringLiteral("it was cancelled"));
        return result;
    }
    const SvgRendererSettings settings = svg_renderer_settings();
    if (sides.empty() || sides.size() > proto::kMaxSides || svg_text.size() > qint64(proto::kMaxSvgBytes)) {
        result.error = not_rendered(QStringLiteral("too many sizes or too much text"));
        return result;
    }
    for (int side : sides) {
        if (side < 1 || side > int(proto::kMaxSide)) {
            result.error = not_rendered(QStringLiteral("%1 is no size between 1 and 256").arg(side));
            return result;
        }
    }
    QString program = settings.program;
    if (program.isEmpty() && QCoreApplication::instance())
        program = QDir(QCoreApplication::applicationDirPath()).filePath(kRendererName);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        result.error =
            not_rendered(QStringLiteral("the renderer “%1” is not installed beside the program").arg(kRendererName));
        return result;
    }

    qint64 expected = sizeof proto::kAnswerMagic + 8;
    for (int side : sides) expected += 4 + qint64(side) * side * 4;
    expected = std::max<qint64>(expected, sizeof proto::kAnswerMagic + 8 + proto::kMaxMessageBytes);

    QProcess process;
    process.setProgram(program);
    process.setStandardErrorFile(QProcess::nullDevice());  // librsvg's warnings, unbounded
    const ChildLimits limits{rlim_t(settings.address_space), rlim_t((settings.time_limit_ms + 999) / 1000)};
    process.setChildProcessModifier([limits] { limits.apply(); });

    QByteArray answer;
    bool overflow = false;
    bool timed_out = false;
    bool cancelled = false;
    QEventLoop loop;
    // A cancel, requested on another thread, reaches this one as a queued call.
    const std::stop_callback on_cancel(cancel, [&] {
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                cancelled = true;
                process.kill();
            },
            Qt::QueuedConnection);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        answer += process.readAllStandardOutput();
        if (answer.size() > expected && !overflow) {
            overflow = true;
            process.kill();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timed_out = true;
        process.kill();
    });

    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted()) {
        result.error =
            not_rendered(QStringLiteral("the renderer could not be started (%1)").arg(process.errorString()));
        return result;
    }
    deadline.start(settings.time_limit_ms);
    process.write(request_head(svg_text, sides));
    process.write(svg_text);
    process.closeWriteChannel();
    if (process.state() != QProcess::NotRunning) loop.exec();
    deadline.stop();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    answer += process.readAllStandardOutput();

    if (cancelled) {
        result.error = not_rendered(QStringLiteral("it was cancelled"));
    } else if (timed_out) {
        result.error =
            not_rendered(QStringLiteral("the renderer stopped after %1 s").arg(seconds(settings.time_limit_ms)));
    } else if (overflow) {
        result.error = not_rendered(QStringLiteral("the renderer's answer could not be read"));
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.error = not_rendered(QStringLiteral("the renderer crashed or ran out of memory (it may use %1 MB)")
                                        .arg(settings.address_space / (1024 * 1024)));
    } else if (process.exitCode() != 0) {
        result.error = not_rendered(QStringLiteral("the renderer failed (exit status %1)").arg(process.exitCode()));
    } else {
        parse_svg_answer(answer, sides, &result.frames, &result.error);
    }
    return result;
}

}  // namespace glimmer
