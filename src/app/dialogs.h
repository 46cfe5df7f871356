#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/export_choice.h"
#include "open_save/open_program.h"

class QWidget;

namespace glimmer {

// The answers to "Save changes first?".
enum class UnsavedAnswer { Save, Discard, Cancel };

// Every modal dialog the editor opens goes through here, so tests can answer them.
// standard() gives the real Qt dialogs.
struct Dialogs {
    // Returns the chosen path, or an empty string when cancelled. Starts in `folder`; Qt's own
    // dialog shows the picture of the file under the pointer (PicturePreview).
    std::function<QString(QWidget* parent, const QString& title, const QString& filters, const QString& folder)>
        open_file;
    // Returns the chosen path (with `default_suffix` added to a name typed without one),
    // or an empty string when cancelled. Starts in the folder of `proposed`, with its name
    // typed in and the filter of its ending chosen.
    std::function<QString(QWidget* parent, const QString& title, const QString& filters, const QString& default_suffix,
                          const QString& proposed)>
        save_file;
    // A colour, or nothing when cancelled. Starts from no particular colour.
    std::function<std::optional<QColor>(QWidget* parent)> choose_color;
    // A colour with its alpha, or nothing when cancelled; the chooser starts at `initial` and
    // takes alpha too (also as #rrggbbaa typed into its field).
    std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> choose_rgba;
    // A whole number from `min` to `max`, or nothing when cancelled. The field starts empty.
    std::function<std::optional<int>(QWidget* parent, const QString& title, const QString& label, int min, int max)>
        ask_integer;
    // A modal error box. The real one shows `text` without its control characters.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> show_error;
    // A modal question with Save, Discard and Cancel; Escape and closing the box are Cancel.
    std::function<UnsavedAnswer(QWidget* parent, const QString& title, const QString& text)> ask_unsaved;
    // A side from `min` to `max` that is not in `taken`, or nothing when cancelled. `offered`
    // are the sizes to pick from (largest first), `proposed` the one chosen at first; any
    // other whole number may be typed.
    std::function<std::optional<int>(QWidget* parent, const QString& title, const QString& label,
                                     const std::vector<int>& offered, const std::set<int>& taken, int proposed, int min,
                                     int max)>
        ask_size;
    // A modal window of rich text (Help › About, Help › Keyboard Shortcuts) with a Close
    // button; it scrolls when the screen is too small for it.
    std::function<void(QWidget* parent, const QString& title, const QString& html)> show_text;
    // Before an export replaces or removes files in its folder: true to go on (Replace), false
    // to stop (Cancel; also Escape and closing the box).
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> ask_replace;
    // File › Export...: the choice, starting from `initial`, or nothing when cancelled.
    // `preview` tells what a choice would make, as the dialog shows it while the user chooses.
    std::function<std::optional<ExportChoice>(QWidget* parent, const ExportChoice& initial,
                                              const ExportPreviewer& preview)>
        choose_export;

    // Opening a program, library or resource file: the group to open, as an index into `choices`
    // (one of those that can open), or nothing when cancelled. `file` is the file's name.
    std::function<std::optional<size_t>(QWidget* parent, const QString& file,
                                        const std::vector<ProgramGroupChoice>& choices)>
        choose_group;

    static Dialogs standard();
};

}  // namespace glimmer
