// The editor's interactive paths, measured on the offscreen platform in a 1280 x 900 window.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"
#include "open_save/frame_regenerator.h"
#include "panels/preview_strip.h"
#include "tools/flood_fill.h"

namespace {

// Resident memory of the process in KiB.
qint64 resident_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

// The editor in a 1280 x 900 window with a document whose master is `master`: New's five
// standard sizes, and for a master above 256 the sizes 512 and 1024 added up to it (Add Size,
// made from the largest), its regeneration settled. With `layers` above 1, that many raster
// layers ("Layer 1" and those added over it), the top one active: every edit paints one layer of
// the stack, and every frame shown is their composite.
// The master is shown at scale 8 from its top-left corner, where the strokes below are drawn.
struct Editor {
    QTemporaryDir home;
    std::unique_ptr<QMainWindow> root;
    std::unique_ptr<Glimmerdraw> editor;

    explicit Editor(int master = 256, int layers = 1) {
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
        for (int side = 512; side <= master; side *= 2) editor->add_frame(side);
        editor->wait_for_regeneration();
        for (int i = 1; i < layers; ++i) editor->document.add_layer();
        editor->wait_for_regeneration();
        editor->_select_frame(editor->document.frames().begin()->first);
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
    // A press and release at image pixel (x, y) of the frame shown at scale 8.
    void click(int x, int y) {
        const QPoint at = QPoint(x * 8 + 4, y * 8 + 4) - editor->canvas->offset();
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // A pixel drawn on the 16 frame (which locks it), so that the document stays modified and
    // the edits measured change neither the title nor the status bar.
    void modified() {
        editor->_select_frame(16);
        editor->canvas->scale_factor = 8;
        editor->update_canvas();
        click(1, 1);
        editor->_select_frame(editor->document.frames().begin()->first);
        editor->canvas->scale_factor = 8;
        editor->update_canvas();
        editor->canvas->horizontalScrollBar()->setValue(0);
        editor->canvas->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
    }
    // The regenerated frames reach the document and every view: the time the regenerator's
    // thread takes is left out of the measure (the window takes events meanwhile), the work they
    // give the GUI thread is not.
    void settle(benchmark::State& state) {
        state.PauseTiming();
        editor->regenerator->wait_until_made();
        state.ResumeTiming();
        QApplication::processEvents();
    }
};

// One motion event with the left button held on the master at scale 8: the pixel write,
// the synchronous repaint of its block, the strip and the thumbnail refresh. Black and red take
// turns over an 80 x 80 square, so every event changes its pixel. Args: the master's side, the layers.
void BM_PencilEvent(benchmark::State& state) {
    Editor e(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    e.send(QEvent::MouseButtonPress, {4, 4}, Qt::LeftButton, Qt::LeftButton);
    int i = 1;
    for (auto _ : state) {
        const int x = i % 80;
        const int y = (i / 80) % 80;
        if (x == 0 && y == 0)
            e.editor->tools.context().current_color =
                (i / 6400) % 2 ? glimmer::Rgba{255, 0, 0, 255} : glimmer::Rgba{0, 0, 0, 255};
        e.send(QEvent::MouseMove, {x * 8 + 4, y * 8 + 4}, Qt::NoButton, Qt::LeftButton);
        ++i;
    }
    e.send(QEvent::MouseButtonRelease, {4, 4}, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_PencilEvent)
    ->ArgsProduct({{256, 1024}, {1, 3}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// From the release of a stroke on the master to the smaller frames made from it anew (on the
// regenerator's thread, as Save makes them) and their thumbnails current. Each stroke paints a
// short line (50 pixels) in a colour of its own, so that every frame changes. Arg: the
// master's side.
void BM_RegenerateAfterStroke(benchmark::State& state) {
    Editor e(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++i;
        e.editor->tools.context().current_color = {static_cast<uchar>(i * 37), static_cast<uchar>(i * 11), 200, 255};
        const int y = (i % 200) * 8 + 4;
        e.send(QEvent::MouseButtonPress, {4, y}, Qt::LeftButton, Qt::LeftButton);
        e.send(QEvent::MouseMove, {400, y}, Qt::NoButton, Qt::LeftButton);
        state.ResumeTiming();
        e.send(QEvent::MouseButtonRelease, {400, y}, Qt::LeftButton, Qt::NoButton);
        e.editor->wait_for_regeneration();
    }
    for (const auto& [size, image] : e.editor->document.frames())
        if (e.editor->frame_manager->_thumb_keys.at(size) != image.cacheKey())
            state.SkipWithError("a thumbnail is not current");
}
BENCHMARK(BM_RegenerateAfterStroke)
    ->ArgsProduct({{256, 1024}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One motion event that moves 64 image pixels (diagonally, the most blocks for its length) on
// the 256 frame at scale 8: the line of 64 new pixels, the repaint of their blocks and the
// thumbnail refresh. The line goes out in black and comes back in red, so every event
// changes all of its pixels.
void BM_PencilJump(benchmark::State& state) {
    Editor e;
    e.send(QEvent::MouseButtonPress, {10 * 8 + 4, 10 * 8 + 4}, Qt::LeftButton, Qt::LeftButton);
    bool out = true;
    for (auto _ : state) {
        const int p = out ? 74 : 10;
        e.editor->tools.context().current_color = out ? glimmer::Rgba{0, 0, 0, 255} : glimmer::Rgba{255, 0, 0, 255};
        e.send(QEvent::MouseMove, {p * 8 + 4, p * 8 + 4}, Qt::NoButton, Qt::LeftButton);
        out = !out;
    }
    e.send(QEvent::MouseButtonRelease, {4, 4}, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_PencilJump)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One motion event of a live shape on the 256 frame at scale 8: the shape from the press to
// the pointer made anew, the pixels it leaves and reaches written into the canvas and their
// blocks repainted. The pointer walks back and forth over a square of 80 x 80 pixels away from
// the press, so every event moves the shape's far corner or end. Arg: 0 line, 1 rectangle,
// 2 ellipse.
void BM_ShapePreview(benchmark::State& state) {
    Editor e;
    static const char* tools[] = {"line", "rectangle", "ellipse"};
    e.editor->_set_tool(QString::fromLatin1(tools[state.range(0)]));
    e.editor->tools.context().current_color = {255, 0, 0, 255};
    e.send(QEvent::MouseButtonPress, {10 * 8 + 4, 10 * 8 + 4}, Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        const int step = i % 160 < 80 ? i % 80 : 79 - i % 80;  // out and back
        const int x = 20 + step;
        const int y = 20 + (i / 160) % 80;
        e.send(QEvent::MouseMove, {x * 8 + 4, y * 8 + 4}, Qt::NoButton, Qt::LeftButton);
        ++i;
    }
    e.send(QEvent::MouseButtonRelease, {4, 4}, Qt::LeftButton, Qt::NoButton);
    state.SetLabel(tools[state.range(0)]);
}
BENCHMARK(BM_ShapePreview)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A fill of a whole uniform 256 x 256 frame (65,536 pixels): flood_fill alone.
void BM_FillWholeFrame(benchmark::State& state) {
    QImage frame = glimmer::blank_frame(256);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        glimmer::flood_fill(frame, 10, 10, flip ? glimmer::Rgba{255, 0, 0, 255} : glimmer::Rgba{0, 0, 0, 0});
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_FillWholeFrame)->Unit(benchmark::kMicrosecond);

// The press and release of the fill tool on the whole of a blank master, through the editor:
// the fill, its undo step, the repaint of the canvas, the strip and the thumbnails, and then the
// arrival of the smaller frames made from it. Between fills an undo (not measured) makes the
// master blank again; the colour stays the same and the document modified. Arg: the master's
// side.
void BM_EditorFill(benchmark::State& state) {
    Editor e(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    e.modified();
    if (!e.editor->document.is_modified()) state.SkipWithError("the document is not modified");
    e.editor->_set_tool("fill");
    e.editor->tools.context().current_color = {255, 0, 0, 255};
    for (auto _ : state) {
        e.click(10, 10);
        e.settle(state);
        state.PauseTiming();
        e.editor->undo();
        e.editor->wait_for_regeneration();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorFill)
    ->ArgsProduct({{256, 1024}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Undo of a fill of the whole master through the editor (Control+z's path): the step taken
// back, the repaint of the canvas, the strip and the thumbnails, and then the arrival of the
// smaller frames made from the master as it was. Forty fills of colours of their own are undone
// in turn; when none is left, all are redone (not measured). The document stays modified.
// Args: the master's side, the layers.
void BM_EditorUndo(benchmark::State& state) {
    Editor e(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    e.modified();
    if (!e.editor->document.is_modified()) state.SkipWithError("the document is not modified");
    const size_t before = e.editor->document.undo_stack().size();
    e.editor->_set_tool("fill");
    for (int i = 0; i < 40; ++i) {
        e.editor->tools.context().current_color = {static_cast<uchar>(i * 5), 0, 0, 255};
        e.click(10, 10);
        e.editor->wait_for_regeneration();
    }
    for (auto _ : state) {
        if (e.editor->document.undo_stack().size() == before) {
            state.PauseTiming();
            while (!e.editor->document.redo_stack().empty()) e.editor->redo();
            e.editor->wait_for_regeneration();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        e.editor->undo();
        e.settle(state);
    }
}
BENCHMARK(BM_EditorUndo)
    ->ArgsProduct({{256, 1024}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Recording an undo step at a press (what the step keeps is recorded as the edit writes).
void BM_Snapshot(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        e.editor->_push_undo();
        benchmark::DoNotOptimize(e.editor->document.undo_stack().size());
    }
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

// Undo (and redo) with the full redraw of the canvas and the thumbnails; every step changes
// the active frame, so nothing is redrawn from a cache.
void undo_redo(benchmark::State& state, bool redo) {
    Editor e;
    e.editor->_set_tool("fill");
    for (int i = 0; i < 40; ++i) {
        e.editor->_set_color({static_cast<uchar>(i * 5), 0, 0, 255});
        e.editor->canvas->_on_down(4, 4);
        e.editor->canvas->_on_up();
    }
    for (auto _ : state) {
        if (redo) {
            state.PauseTiming();
            if (e.editor->document.redo_stack().empty())
                while (!e.editor->document.undo_stack().empty()) e.editor->undo();
            state.ResumeTiming();
            e.editor->redo();
        } else {
            state.PauseTiming();
            if (e.editor->document.undo_stack().empty())
                while (!e.editor->document.redo_stack().empty()) e.editor->redo();
            state.ResumeTiming();
            e.editor->undo();
        }
    }
}
void BM_Undo(benchmark::State& state) {
    undo_redo(state, false);
}
void BM_Redo(benchmark::State& state) {
    undo_redo(state, true);
}
BENCHMARK(BM_Undo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redo)->Unit(benchmark::kMicrosecond);

// What the history keeps after 50 one-pixel strokes on the master, each followed by the
// arrival of the smaller frames made from it: the bytes of its steps, and the resident memory
// that the strokes added to the process. Args: the master's side, the layers.
void BM_HistoryMemory(benchmark::State& state) {
    qsizetype bytes = 0;
    double added_mib = 0;
    for (auto _ : state) {
        Editor e(static_cast<int>(state.range(0)));
        const qint64 before = resident_kib();
        for (int i = 0; i < 50; ++i) {
            e.click(i, 0);
            e.editor->wait_for_regeneration();
        }
        added_mib = (resident_kib() - before) / 1024.0;
        bytes = e.editor->document.history_bytes();
    }
    state.counters["history_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["resident_added_MiB"] = added_mib;
}
BENCHMARK(BM_HistoryMemory)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
