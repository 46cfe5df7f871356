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
#include <optional>

#include "codecs/byte_view.h"
#include "svg/common/svg_protocol.h"
#include "svg/svg_input.h"

namespace glimmer {
namespace {

namespace proto = svg_protocol;

const QString kRendererName = QStringLiteral("glimmerdraw-svg-render");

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

namespace {

SvgProblem unreadable_answer() {
    return SvgProblem::of(SvgProblem::Kind::AnswerUnreadable);
}

// Status 1: the renderer's own words, at `at`, to the end of the answer.
SvgProblem refused_message(const ByteView& v, qint64 at) {
    quint32 length = 0;
    if (!v.u32(at, &length) || length > proto::kMaxMessageBytes || !v.has(at + 4, length) ||
        at + 4 + length != v.size())
        return unreadable_answer();
    return SvgProblem::said(SvgProblem::Kind::Refused,
                            QString::fromUtf8(reinterpret_cast<const char*>(v.data()) + at + 4, length).simplified());
}

// Status 2: what the checks refused, at `at`, to the end of the answer.
SvgProblem checked_message(const ByteView& v, qint64 at) {
    quint32 kind = 0, line = 0, column = 0, length = 0;
    if (!v.u32(at, &kind) || !v.u32(at + 4, &line) || !v.u32(at + 8, &column) || !v.u32(at + 12, &length) ||
        kind == quint32(svg_checks::Refusal::None) || kind > quint32(svg_checks::Refusal::Last) ||
        length > proto::kMaxNameBytes || !v.has(at + 16, length) || at + 16 + length != v.size())
        return unreadable_answer();
    return SvgProblem::checked(svg_checks::Refusal(kind), line, column,
                               QString::fromUtf8(reinterpret_cast<const char*>(v.data()) + at + 16, length));
}

// Status 0: exactly the frames of `sides`, in that order, from `at` to the end of the answer.
Result<SvgFrames, SvgProblem> read_frames(const ByteView& v, qint64 at, const std::vector<int>& sides) {
    quint32 count = 0;
    if (!v.u32(at, &count) || count != sides.size()) return unreadable_answer();
    at += 4;
    std::map<int, QImage> out;
    for (int side : sides) {
        quint32 got = 0;
        const qint64 bytes = qint64(side) * side * 4;
        if (!v.u32(at, &got) || got != quint32(side) || !v.has(at + 4, bytes)) return unreadable_answer();
        QImage frame(side, side, QImage::Format_RGBA8888);
        if (frame.isNull()) return SvgProblem::of(SvgProblem::Kind::OutOfMemory);
        for (int y = 0; y < side; ++y)
            std::memcpy(frame.scanLine(y), v.data() + at + 4 + qint64(y) * side * 4, size_t(side) * 4);
        out[side] = std::move(frame);
        at += 4 + bytes;
    }
    if (at != v.size()) return unreadable_answer();
    return out;
}

}  // namespace

Result<SvgFrames, SvgProblem> parse_svg_answer(const QByteArray& answer, const std::vector<int>& sides) {
    const ByteView v(answer);
    const qint64 at = sizeof proto::kAnswerMagic;
    quint32 status = 0;
    if (!v.has(0, sizeof proto::kAnswerMagic) ||
        !std::equal(proto::kAnswerMagic, proto::kAnswerMagic + sizeof proto::kAnswerMagic, answer.constData()) ||
        !v.u32(at, &status))
        return unreadable_answer();
    switch (status) {
        case proto::kStatusFrames:
            return read_frames(v, at + 4, sides);
        case proto::kStatusRefused:
            return refused_message(v, at + 4);
        case proto::kStatusChecked:
            return checked_message(v, at + 4);
        default:
            return unreadable_answer();
    }
}

namespace {

// Why a request cannot go to the renderer, if it cannot.
std::optional<SvgProblem> request_problem(const QByteArray& svg_text, const std::vector<int>& sides) {
    if (sides.empty() || sides.size() > proto::kMaxSides || svg_text.size() > qint64(proto::kMaxSvgBytes))
        return SvgProblem::of(SvgProblem::Kind::TooMuchAsked);
    for (int side : sides)
        if (side < 1 || side > int(proto::kMaxSide))
            return SvgProblem::counting(SvgProblem::Kind::SideOutOfRange, side);
    return std::nullopt;
}

// The renderer that the settings name, or the one beside the running program.
std::optional<QString> renderer_program(const SvgRendererSettings& settings) {
    std::optional<QString> program = settings.program;
    if (!program && QCoreApplication::instance())
        program = QDir(QCoreApplication::applicationDirPath()).filePath(kRendererName);
    if (!program || !QFileInfo(*program).isExecutable()) return std::nullopt;
    return program;
}

// How one run of the renderer went.
struct RendererRun {
    QByteArray answer;
    std::optional<QString> start_error;  // the process did not start
    bool overflow = false;               // it wrote more than any answer to the request can be
    bool timed_out = false;
    bool cancelled = false;
    QProcess::ExitStatus exit_status = QProcess::NormalExit;
    int exit_code = 0;
};

// Runs the renderer on one request under the settings' limits, in a local event loop, until it
// ends, the wall clock runs out, its answer grows too long or `cancel` is requested.
RendererRun run_renderer(const QString& program, const SvgRendererSettings& settings, const QByteArray& svg_text,
                         const std::vector<int>& sides, std::stop_token cancel) {
    qint64 pixels_answer = sizeof proto::kAnswerMagic + 8;
    for (int side : sides) pixels_answer += 4 + qint64(side) * side * 4;
    const qint64 expected = std::max<qint64>(pixels_answer, sizeof proto::kAnswerMagic + 8 + proto::kMaxMessageBytes);

    QProcess process;
    process.setProgram(program);
    process.setStandardErrorFile(QProcess::nullDevice());  // librsvg's warnings, unbounded
    const ChildLimits limits{rlim_t(settings.address_space), rlim_t((settings.time_limit_ms + 999) / 1000)};
    process.setChildProcessModifier([limits] { limits.apply(); });

    RendererRun run;
    run.answer.reserve(pixels_answer);  // the usual answer, received without copying it again
    QEventLoop loop;
    // A cancel, requested on another thread, reaches this one as a queued call.
    const std::stop_callback on_cancel(cancel, [&] {
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                run.cancelled = true;
                process.kill();
            },
            Qt::QueuedConnection);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        run.answer += process.readAllStandardOutput();
        if (run.answer.size() > expected && !run.overflow) {
            run.overflow = true;
            process.kill();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        run.timed_out = true;
        process.kill();
    });

    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted()) {
        run.start_error = process.errorString();
        return run;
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
    run.answer += process.readAllStandardOutput();
    run.exit_status = process.exitStatus();
    run.exit_code = process.exitCode();
    return run;
}

// Why a run gave no answer to read, if it did not.
std::optional<SvgProblem> run_problem(const RendererRun& run, const SvgRendererSettings& settings) {
    using Kind = SvgProblem::Kind;
    if (run.start_error) return SvgProblem::said(Kind::NotStarted, *run.start_error);
    if (run.cancelled) return SvgProblem::of(Kind::Cancelled);
    if (run.timed_out) return SvgProblem::counting(Kind::TimedOut, settings.time_limit_ms);
    if (run.overflow) return unreadable_answer();
    if (run.exit_status == QProcess::CrashExit)
        return SvgProblem::counting(Kind::Crashed, settings.address_space / (1024 * 1024));
    if (run.exit_code != 0) return SvgProblem::counting(Kind::Failed, run.exit_code);
    return std::nullopt;
}

}  // namespace

Result<SvgFrames, SvgProblem> render_svg(const QByteArray& svg_text, const std::vector<int>& sides,
                                         std::stop_token cancel) {
    if (cancel.stop_requested()) return SvgProblem::of(SvgProblem::Kind::Cancelled);
    const SvgRendererSettings settings = svg_renderer_settings();
    if (const std::optional<SvgProblem> problem = request_problem(svg_text, sides)) return *problem;
    const std::optional<QString> program = renderer_program(settings);
    if (!program) return SvgProblem::said(SvgProblem::Kind::NotInstalled, kRendererName);
    const RendererRun run = run_renderer(*program, settings, svg_text, sides, std::move(cancel));
    if (const std::optional<SvgProblem> problem = run_problem(run, settings)) return *problem;
    return parse_svg_answer(run.answer, sides);
}

}  // namespace glimmer
