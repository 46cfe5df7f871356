// The editor on an animated cursor of 30 frames of 48 and 32 pixels, opened through Open: a
// pencil event, a change of frame in the timeline, an undo that goes back to another frame, and
// what the history keeps after strokes over every frame. Offscreen, in a 1280 x 900 window.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "app/glimmerdraw.h"
#include "open_save/frame_regenerator.h"
#include "panels/timeline_strip.h"
#include "support/ani_builder.h"

namespace {

constexpr int kAnimationFrames = 30;

struct AnimatedCursorEditor {
    QTemporaryDir home;
    std::unique_ptr<QMainWindow> root;
    std::unique_ptr<Glimmerdraw> editor;

    AnimatedCursorEditor() {
        qputenv("XDG_DATA_HOME", home.filePath("xdg").toUtf8());
        qputenv("LOCALAPPDATA", home.filePath("local").toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("config"));
        glimmer::Dialogs quiet = glimmer::Dialogs::standard();
        quiet.show_error = [](QWidget*, const QString&, const QString&) {};
        root = std::make_unique<QMainWindow>();
        editor = std::make_unique<Glimmerdraw>(root.get(), quiet);
        root->resize(1280, 900);
        root->show();
        QApplication::processEvents();
        std::vector<QByteArray> frames;
        std::vector<quint32> sequence, rates;
        for (int i = 0; i < kAnimationFrames; ++i) {
            frames.push_back(glimmer::fixtures::cursor_frame({48, 32}, quint32(100 + i), {4, 4}));
            sequence.push_back(quint32(i));
            rates.push_back(6);
        }
        const QString path = home.filePath("busy.ani");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(glimmer::fixtures::typical_ani(frames, sequence, rates));
        file.close();
        editor->open_icon(path);
        while (editor->is_opening()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (editor->document.animation_count() != kAnimationFrames) return;
        show_frame(kAnimationFrames / 2);
    }
    bool ok() const { return editor->document.animation_count() == kAnimationFrames; }
    void show_frame(int index) {
        editor->_timeline()->cells[size_t(index)]->click();
        editor->wait_for_regeneration();
        editor->canvas->scale_factor = 8;
        editor->canvas->_view_fitted = false;
        editor->update_canvas();
        editor->canvas->horizontalScrollBar()->setValue(0);
        editor->canvas->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
    }
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* canvas = editor->canvas->viewport();
        QMouseEvent event(type, QPointF(pos), canvas->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    void click(int x, int y) {
        const QPoint at = QPoint(x * 8 + 4, y * 8 + 4) - editor->canvas->offset();
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

// One motion event of a pencil stroke on the 48 master of frame 15 at scale 8 (the pixel, the
// repaint of its block, the timeline's cell, the strip and the thumbnails).
void BM_AnimationPencilEvent(benchmark::State& state) {
    AnimatedCursorEditor e;
    if (!e.ok()) return state.SkipWithError("the animated cursor did not open");
    e.send(QEvent::MouseButtonPress, {4, 4}, Qt::LeftButton, Qt::LeftButton);
    int i = 1;
    for (auto _ : state) {
        const int x = i % 40;
        const int y = (i / 40) % 40;
        if (x == 0 && y == 0)
            e.editor->tools.context().current_color =
                (i / 1600) % 2 ? glimmer::Rgba{255, 0, 0, 255} : glimmer::Rgba{0, 0, 0, 255};
        e.send(QEvent::MouseMove, {x * 8 + 4, y * 8 + 4}, Qt::NoButton, Qt::LeftButton);
        ++i;
    }
    e.send(QEvent::MouseButtonRelease, {4, 4}, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_AnimationPencilEvent)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A click on another frame's cell in the timeline: the canvas, the strip, the thumbnails, the
// lock boxes and the timeline show that frame.
void BM_AnimationSelectFrame(benchmark::State& state) {
    AnimatedCursorEditor e;
    if (!e.ok()) return state.SkipWithError("the animated cursor did not open");
    int i = 0;
    for (auto _ : state) {
        e.editor->_timeline()->cells[size_t(i++ % kAnimationFrames)]->click();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AnimationSelectFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An undo of a stroke made on another frame: the frame becomes current again and shows the
// stroke taken back. Strokes on every frame are undone in turn, and redone when none is left
// (not measured).
void BM_AnimationUndo(benchmark::State& state) {
    AnimatedCursorEditor e;
    if (!e.ok()) return state.SkipWithError("the animated cursor did not open");
    for (int i = 0; i < kAnimationFrames; ++i) {
        e.show_frame(i);
        e.click(i % 40, 3);
        e.editor->wait_for_regeneration();
    }
    for (auto _ : state) {
        if (e.editor->document.undo_stack().empty()) {
            state.PauseTiming();
            while (!e.editor->document.redo_stack().empty()) e.editor->redo();
            e.editor->wait_for_regeneration();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        e.editor->undo();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AnimationUndo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What the history keeps after 50 one-pixel strokes spread over the 30 frames (each on the
// frame the timeline shows, the frames made from its master settled after each): the bytes of
// its steps and the resident memory the strokes added.
void BM_AnimationHistoryMemory(benchmark::State& state) {
    qsizetype bytes = 0;
    double added_mib = 0;
    for (auto _ : state) {
        AnimatedCursorEditor e;
        if (!e.ok()) return state.SkipWithError("the animated cursor did not open");
        auto resident = [&] {
            QFile s(QStringLiteral("/proc/self/status"));
            if (!s.open(QIODevice::ReadOnly)) return qint64(-1);
            for (const QByteArray& line : s.readAll().split('\n'))
                if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
            return qint64(-1);
        };
        const qint64 before = resident();
        for (int i = 0; i < 50; ++i) {
            e.show_frame(i % kAnimationFrames);
            e.click(i % 48, 0);
            e.editor->wait_for_regeneration();
        }
        added_mib = (resident() - before) / 1024.0;
        bytes = e.editor->document.history_bytes();
    }
    state.counters["history_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["resident_added_MiB"] = added_mib;
}
BENCHMARK(BM_AnimationHistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
