#pragma once

#include <QBoxLayout>
#include <QFrame>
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
inline QFrame* raised_panel() {
    auto* frame = new QFrame;
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
    return frame;
}

}  // namespace glimmer
