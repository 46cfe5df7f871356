#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace glimmer {

// The selection's outline over the canvas: a dashed line of black and white that moves
// ("marching ants"), around the rectangle that `view_rect` gives in the view's coordinates.
// It lies over the whole view, takes no pointer events, and shows only while there is a
// selection (set_shown).
class SelectionOverlay : public QWidget {
public:
    SelectionOverlay(QWidget* view, std::function<std::optional<QRect>()> view_rect);

    void set_shown(bool shown);
    // The outline moved or the view did: paint it anew.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<std::optional<QRect>()> view_rect_;
    QTimer march_;
    int phase_ = 0;
};

}  // namespace glimmer
