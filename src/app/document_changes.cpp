// The editor follows its document: every change the document reports is shown here, in one
// place, and the editor's history commands pass to the document.
#include "app/glimmerdraw.h"
#include "open_save/frame_regenerator.h"
#include "panels/preview_strip.h"
#include "panels/timeline_strip.h"

using glimmer::DocumentChange;

// The rows first (rebuilt when the sizes change, with the radio selection on the active
// frame and the lock boxes from the lock set), then the canvas, then the thumbnails, then
// the file's name and state; last, the frames made from the master are asked for anew.
void Glimmerdraw::_on_document_changed(const DocumentChange& change) {
    const auto flags = change.flags;
    preview_strip->show_frames(&document.shown_frames());  // in the appearance shown
    // A selection belongs to its frame.
    if (flags & (DocumentChange::ActiveFrame | DocumentChange::FrameSet | DocumentChange::Animation))
        _forget_selection();
    // Another animation frame, or another size of them: the onion skin under the canvas follows.
    if (flags & (DocumentChange::ActiveFrame | DocumentChange::FrameSet | DocumentChange::Animation)) _show_timeline();
    const int active = document.active_frame();
    if ((flags & DocumentChange::FrameSet) && (flags & DocumentChange::File)) _forget_frame_views();  // New, Open
    if (flags & DocumentChange::FrameSet) {
        _set_frame_select_var(active);
        _rebuild_frame_rows();
    } else {
        if (flags & DocumentChange::ActiveFrame) _set_frame_select_var(active);
        if (flags & DocumentChange::Locks) _show_locks();
        // The storage labels speak of the file's format: ICO storages, or ICNS elements.
        if (flags & (DocumentChange::Storage | DocumentChange::File)) _show_storage();
    }

    // The canvas and the strip follow the pixels that changed, where the change says which; a
    // change of frames the canvas does not show leaves it as it is.
    if (flags & (DocumentChange::FrameSet | DocumentChange::ActiveFrame)) {
        update_canvas();
    } else if (flags & DocumentChange::Pixels) {
        if (!change.areas.empty()) {
            for (const glimmer::ChangedArea& area : change.areas) {
                if (area.size == active)
                    _show_changed_area(area.rect);
                else
                    preview_strip->show_changed_area(area.size, area.rect);
            }
        } else if (change.size == 0 || (change.size == active && change.pixels.empty())) {
            update_canvas();
        } else if (change.size == active) {
            _show_changed_pixels(change.pixels);
        } else {
            preview_strip->show_changed_pixels(change.size, change.pixels);
        }
    }

    if (flags & (DocumentChange::Hotspots | DocumentChange::ActiveFrame | DocumentChange::FrameSet)) _show_hotspot();
    if (flags & DocumentChange::FrameSet) {
        _refresh_thumbnails();
    } else if (flags & DocumentChange::Pixels) {
        glimmer::ChangedArea stroked{change.size, {}};
        for (const glimmer::PixelPos& p : change.pixels) stroked.rect |= QRect(p.x, p.y, 1, 1);
        _refresh_thumbnails(change.pixels.empty() ? change.areas : std::span(&stroked, 1));
    }
    if (flags & (DocumentChange::Modified | DocumentChange::File)) {
        _update_file_status();
        _update_title();
    }
    _timeline()->document_changed(change);
    _show_layers(change);
    if (flags & DocumentChange::Regenerate) {
        if (document.is_layered())
            _regenerate_layers();
        else
            regenerator->request(document.frames(), document.locked_frames());
    }
}

// The canvas image, the strip and the screen follow for the rectangle alone, row by row, which
// shows exactly what a full redraw would.
void Glimmerdraw::_show_changed_area(const QRect& area) {
    if (!canvas->take_frame_area(area)) return update_canvas();
    // The strip first: the canvas's repaint paints the whole window's pending updates at once.
    preview_strip->show_changed_area(document.active_frame(), area);
    canvas->repaint_area(area);
}

void Glimmerdraw::wait_for_regeneration() {
    vector_renderer->wait();
    regenerator->wait();
}

void Glimmerdraw::_push_undo() {
    document.begin_stroke();
}

// The tools' first: what they have under way ends, and the selection's outline follows the
// pixels of a drop that the step takes back or brings again.
void Glimmerdraw::undo() {
    tools.undo();
}

void Glimmerdraw::redo() {
    tools.redo();
}
