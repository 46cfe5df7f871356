#pragma once

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace glimmer {

// Adds `widget` to `layout` with whole-pixel space on each side: `padx` left and right,
// `pady` above and below.
inline void add_padded(QBoxLayout* layout, QWidget* widget, int padx, int pady, Qt::Alignment align = Qt::Alignment()) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(padx, pady, padx, pady);
    box->setSpacing(0);
    box->addWidget(widget, 0, align);
    layout->addLayout(box);
}

// A panel with a raised border one pixel wide.
inline void raise_panel(QFrame* frame) {
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
}

// Lays `panel` out as a column under a centred heading with 4 pixels above and below it;
// returns the column for the panel's content.
inline QVBoxLayout* column_with_heading(QWidget* panel, const QString& title, const QFont& font) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto* heading = new QLabel(title);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    add_padded(layout, heading, 0, 4);
    return layout;
}

// A panel's column that scrolls up and down when the window is too low to show it all: it
// asks for the width of its content and room for the scroll bar beside it (kept whether the
// bar shows or not, so that nothing moves under the pointer when it comes), and for the
// height of a few lines at least. It follows its content: rows added or shown later widen it.
class ColumnScroll : public QScrollArea {
public:
    explicit ColumnScroll(QWidget* content) {
        setWidget(content);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override {
        const QSize content = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
        return {content.width() + bar_width(), content.height()};
    }
    QSize minimumSizeHint() const override {
        return {widget()->minimumSizeHint().width() + bar_width(), 3 * fontMetrics().lineSpacing()};
    }
    // The content's layout changed (widgets added, shown, hidden or resized): the panel asks
    // for this column's size again.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int bar_width() const { return verticalScrollBar()->sizeHint().width(); }
};

}  // namespace glimmer
