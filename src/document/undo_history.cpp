// Undo and redo over whole-document snapshots.
//
// A snapshot is a FrameMap copy: the images share their pixels with the live frames through
// Qt's implicit sharing, and the first write to a live frame after the copy detaches it. So a
// snapshot never changes afterwards, and the history keeps only the frames a stroke touched.
#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"

// The snapshot goes onto the undo stack at once, so that a right press during the stroke
// restores it; whether the step is kept is decided when the edit ends (_settle_undo).
void Glimmerdraw::_push_undo() {
    _settle_undo();
    undo_stack.push_back(frames);
    _undo_step_open = true;
}

// An edit that changed no pixel (a dropper press, a press off the frame, a fill with the
// colour already there) leaves no step behind and keeps the redo stack. A kept step empties
// the redo stack, and the oldest step falls off beyond MAX_UNDO.
void Glimmerdraw::_settle_undo() {
    if (!_undo_step_open) return;
    _undo_step_open = false;
    if (!undo_stack.empty() && glimmer::same_frames(undo_stack.back(), frames)) {
        undo_stack.pop_back();
        return;
    }
    redo_stack.clear();
    while (undo_stack.size() > static_cast<size_t>(MAX_UNDO)) undo_stack.pop_front();
}

void Glimmerdraw::undo() {
    _settle_undo();
    _step_history(undo_stack, redo_stack);
}

void Glimmerdraw::redo() {
    _settle_undo();
    _step_history(redo_stack, undo_stack);
}

bool Glimmerdraw::is_modified() const {
    return !glimmer::same_frames(frames, _clean_frames);
}

void Glimmerdraw::_mark_clean() {
    _clean_frames = frames;  // shares the pixels; the next edit detaches the live frame
    _update_file_status();
}

// Undo and redo alike: the newest state of `from` becomes the document and the document goes
// onto `to`. The total held by both stacks stays the same, so no trimming is needed.
void Glimmerdraw::_step_history(std::deque<FrameMap>& from, std::deque<FrameMap>& to) {
    if (from.empty()) return;
    to.push_back(frames);
    frames = std::move(from.back());
    from.pop_back();
    _align_with_restored_frames();
    update_canvas();
    _refresh_thumbnails();
    _update_file_status();
}

// Adding and removing a frame are steps of the history, so a restored snapshot may hold
// other sizes than the document. The active frame and the frame rows then follow the
// restored sizes, so that the active frame is always a frame and every row has one. The
// lock set stays as it is: a restored frame comes back with its lock.
void Glimmerdraw::_align_with_restored_frames() {
    bool same_sizes = frames.size() == thumb_labels.size();
    for (const auto& [size, label] : thumb_labels) same_sizes = same_sizes && frames.count(size);
    if (same_sizes && frames.count(active_frame)) return;
    if (!frames.count(active_frame)) active_frame = frames.begin()->first;
    _set_frame_select_var(active_frame);
    _rebuild_frame_rows();
}
