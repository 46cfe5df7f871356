#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "document/frame_set.h"
#include "document/pixel_pos.h"
#include "editing/backdrop.h"

namespace glimmer {

// Every frame at its true size: each frame, smallest first, at 1x and at 2x in device pixels
// (one image pixel is one, or two by two, device pixels, on any screen), over the backdrop,
// with the active frame's pair outlined in the highlight colour. A left press on a picture
// selects its frame. The strip paints what is exposed of the pictures from the frames, row by
// row: where a frame changed (a stroke's pixels, the rectangle of an undo or of the frames made
// from the master), and all of a frame changed otherwise.
class PreviewStrip : public QWidget {
public:
    static constexpr int kZooms[] = {1, 2};

    // `frames` must outlive the strip (the document's frames).
    explicit PreviewStrip(const FrameMap* frames, QWidget* parent = nullptr);
    // The frames it shows from now on (the document's in the appearance shown).
    void show_frames(const FrameMap* frames) { frames_ = frames; }

    std::function<void(int size)> on_select;

    // After the frames' pixels or sizes changed.
    void refresh();
    // After exactly these pixels of the frame of `size` changed (before refresh()).
    void show_changed_pixels(int size, std::span<const PixelPos> pixels);
    // After pixels of the frame of `size` changed, all within `area` (before refresh()): the
    // pictures are made again there alone.
    void show_changed_area(int size, const QRect& area);
    void set_active(int size);
    void set_backdrop(const Backdrop& backdrop);

    // Where the picture of the frame of `size` at `zoom` is, in device pixels of the strip
    // (empty when there is no such frame).
    QRect picture_rect(int size, int zoom) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    qreal pixel_ratio() const;
    QRectF logical(const QRect& device) const;
    QSize device_extent() const;
    // Paints the strip again where the picture of `size` at `zoom` shows `pixels` (of the frame).
    void update_picture(int size, int zoom, const QRect& pixels);
    // The frame and zoom of the picture at a device position of the strip.
    std::optional<std::pair<int, int>> picture_at(QPoint device_pos) const;

    const FrameMap* frames_;
    int active_ = 0;
    Backdrop backdrop_;
    std::map<int, qint64> shown_;   // size -> cacheKey of the frame as the strip shows it
    QImage picture_;                // where a part of a picture is made before it is drawn
    std::vector<PixelPos> pixels_;  // show_changed_pixels' own copy, kept to spare an allocation
};

}  // namespace glimmer
