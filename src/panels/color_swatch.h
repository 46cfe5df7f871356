#pragma once

#include <QWidget>

#include "document/rgba.h"
#include "editing/backdrop.h"

namespace glimmer {

// The current colour, alpha included: laid over the backdrop, so a transparent colour shows
// the backdrop and a half-transparent one a blend. A one-pixel grey border goes around it.
class ColorSwatch : public QWidget {
public:
    explicit ColorSwatch(QWidget* parent = nullptr) : QWidget(parent) {}

    void set_color(Rgba color);
    void set_backdrop(const Backdrop& backdrop);
    Rgba color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Rgba color_{0, 0, 0, 255};
    Backdrop backdrop_;
};

}  // namespace glimmer
