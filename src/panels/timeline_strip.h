#pragma once

// The timeline: a document's animation frames side by side, each as a cell with its picture of
// the size being edited and its duration, and the verbs on them (add blank, duplicate, delete,
// move earlier or later, the duration of one frame or of all), each one undo step of the
// document. Play shows the animation at its true size beside the cells, each frame for its
// duration; Stop shows the frame being edited again. Whether the canvas shows the previous
// frame faintly under the current one (onion skin) is the strip's to say.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "document/icon_document.h"
#include "editing/backdrop.h"
#include "result/problem.h"

class QLabel;
class QSpinBox;
class QTimer;
class QToolButton;
class QPushButton;
class QHBoxLayout;
class QScrollArea;

namespace glimmer {

class TimelineStrip : public QWidget {
public:
    explicit TimelineStrip(IconDocument& document, QWidget* parent = nullptr);

    // A refusal of the document's (the last frame deleted, too many frames).
    std::function<void(const Problem&)> on_problem;
    // The onion skin was turned on or off.
    std::function<void(bool on)> on_onion_skin;

    // Follows the document: cells anew when the frames or their sizes change, the current
    // frame's cell when its pixels do.
    void document_changed(const DocumentChange& change);
    void set_backdrop(const Backdrop& backdrop);

    // ---- Playing ----
    void play();
    void stop();
    bool playing() const;
    // What the timer does when a frame's duration is over: the preview shows the next frame
    // (after the last, the first) and waits for its duration.
    void show_next_step();
    int preview_frame() const { return preview_; }
    // The size the preview shows: the one being edited, or the largest up to 64 pixels.
    int preview_size() const;
    // How long the frame shown waits (the timer's interval while playing).
    int preview_wait_ms() const;

    // ---- The onion skin ----
    bool onion_skin() const { return onion_; }
    void set_onion_skin(bool on);
    // The previous frame's picture of the size being edited, faint (a quarter of its alpha), to
    // lie under the current frame; null when onion skin is off or the current frame is the first.
    QImage onion_picture() const;

    // The user asked for the strip (View › Timeline): it shows even for a single frame.
    bool wanted = false;

    // The parts, for the window's layout and the tests.
    QToolButton* add_button = nullptr;
    QToolButton* duplicate_button = nullptr;
    QToolButton* delete_button = nullptr;
    QToolButton* earlier_button = nullptr;
    QToolButton* later_button = nullptr;
    QSpinBox* duration_box = nullptr;  // ms
    QLabel* jiffies_label = nullptr;   // the duration in jiffies of 1/60 s
    QToolButton* all_button = nullptr;
    QToolButton* play_button = nullptr;
    QLabel* preview_label = nullptr;  // the animation at its true size (preview_size)
    std::vector<QToolButton*> cells;  // one per frame

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The current frame's cell and the preview after its pixels changed: once the events of
    // the moment are handled (a stroke's motion events come many to a repaint).
    void refresh_current_later();
    void rebuild_cells();
    void fit_height();
    void show_cell(int index);
    void show_current();
    void show_preview(int index);
    void set_duration_from_box();
    QImage picture_of(int index) const;

    IconDocument& document_;
    Backdrop backdrop_;
    QHBoxLayout* cell_row_ = nullptr;
    QScrollArea* sideways_ = nullptr;
    QTimer* timer_ = nullptr;
    int preview_ = 0;
    bool onion_ = false;
    bool refresh_pending_ = false;
    bool stale_ = false;  // hidden when the document changed: shown anew when it shows
};

// The duration said in jiffies of 1/60 s, as an ANI file stores it: "6 jiffies".
QString jiffies_text(int ms);

}  // namespace glimmer
