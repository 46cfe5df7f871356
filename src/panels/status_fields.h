#pragma once

#include <QImage>
#include <optional>

#include "document/pixel_pos.h"
#include "document/rgba.h"
#include "panels/elided_label.h"

class QLabel;
class QStatusBar;

namespace glimmer {

// The fields of the status bar: the pointer's pixel and its colour, the frame and the zoom,
// the current colour, and the file's name with its modified state.
class StatusFields {
public:
    explicit StatusFields(QStatusBar* bar);

    QLabel* status_pointer = nullptr;
    QLabel* status_view = nullptr;
    QLabel* status_color = nullptr;
    ElidedLabel* file_status = nullptr;

    // The pixel `pointer` of `frame` and its colour; nothing while the pointer is not over it.
    void show_pointer(std::optional<PixelPos> pointer, const QImage& frame);
    void show_view(const QImage& frame, int scale);
    void show_color(Rgba color);
    void show_file(const QString& name, bool modified);
};

}  // namespace glimmer
