#pragma once

#include <QColor>
#include <QString>
#include <QTextStream>
#include <optional>
#include <set>

#include "export/export.h"

namespace glimmer {

// What `glimmerdraw-ico SRC --target ... -o OUT` was asked for.
struct TargetOptions {
    std::set<ExportTarget> targets;
    std::optional<QString> name;  // none: the input's base name
    QColor background = Qt::white;
    bool macos_inset = false;
    bool iconset = false;
    bool svg_favicon = false;  // favicon.html links icon.svg even beside hand-drawn small sizes
    bool tray_from_mono = false;
    Appearance appearance = Appearance::Default;
    bool keep_display_p3 = false;  // --display-p3
};

// "windows,web" or "all" -> the targets; std::nullopt with `problem` set on any other content.
std::optional<std::set<ExportTarget>> parse_targets(const QString& list, QString* problem);

// "#rrggbb" -> the colour; std::nullopt on any other content.
std::optional<QColor> parse_background(const QString& text);

// The side of the largest image the opened file holds itself (`locked`: the sizes taken from
// it unchanged), from which every larger frame was enlarged; `largest_frame` when it holds
// none (a picture larger than any frame).
int input_side(const std::set<int>& locked, int largest_frame);

// Removes what interrupted exports left in the folders of `files` and beside them.
void remove_stale_export_staging(const QStringList& files);

// Opens `input` as the editor's Open does (a .glimmer document or an OpenRaster image as a
// document of layers, open_layered) and exports it to `output`: a folder, or with one
// target and a file name of that target's kind (app.ico, app.icns, x.png), that file. Sizes made
// larger than the largest frame are named on `err`, and so is each file made when standard
// error is a terminal. Returns the exit status.
int export_targets(const QString& input, const QString& output, const TargetOptions& options, QTextStream& err);

}  // namespace glimmer
