// Undo and redo over whole-document snapshots.
//
// A snapshot is a FrameMap copy: the images share their pixels with the live frames through
// Qt's implicit sharing, and the first write to a live frame after the copy detaches it. So a
// snapshot never changes afterwards, and the history keeps only the frames a stroke touched.
#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"

void Glimmerdraw::_push_undo() {
    undo_stack.push_back(frames);
    redo_stack.clear();
    while (undo_stack.size() > static_cast<size_t>(MAX_UNDO)) undo_stack.pop_front();
}

void Glimmerdraw::undo() {
    _step_history(undo_stack, redo_stack);
}

void Glimmerdraw::redo() {
    _step_history(redo_stack, undo_stack);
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
}

// New and Open empty the history, so a restored snapshot normally holds the current sizes.
// Should it not, the active frame and the frame rows follow the restored sizes, so that
// the active frame is always a frame and every row has one.
void Glimmerdraw::_align_with_restored_frames() {
    bool same_sizes = frames.size() == thumb_labels.size();
    for (const auto& [size, label] : thumb_labels) same_sizes = same_sizes && frames.count(size);
    if (same_sizes && frames.count(active_frame)) return;
    if (!frames.count(active_frame)) active_frame = frames.begin()->first;
    locked_frames.clear();
    _set_frame_select_var(active_frame);
    _rebuild_frame_rows();
}
