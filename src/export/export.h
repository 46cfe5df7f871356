#pragma once

// Exporting one document to every platform's icon files: Windows (.ico), the Microsoft Store's
// MSIX assets, Android's adaptive and legacy launcher icons, iOS's and macOS's asset catalogs
// (with macOS's .icns, .iconset and Icon Composer bundle), the web's favicon set, the Linux
// icon theme (with its symbolic icon), status-area (tray) icons and plain PNGs.
//
// An export is planned first (plan_export): the files of each target, the images each file
// holds and, for every size of art those images need, where it comes from; and what the
// targets derive because the document lacks it (a plate, a Dark or Mono appearance). The plan
// is what an export dialog shows; write_export makes the files from it. A set of files is
// written into a temporary folder beside the destination and only then moved into place, so
// that a failed export leaves the destination as it was.
//
// The targets take what they need of the document's layers (document/layer_stack.h): a plated
// icon is the plate and the art, an unplated one the art alone; Android's background and
// foreground layers are the plate and the art, its monochrome layer the Mono appearance; iOS's
// dark and tinted icons are the Dark appearance's art and the art's grey.
//
// The layout: the files of one target go into the destination itself; with several targets,
// each target's files go into a folder of its own named as the target is on the command line
// (windows/, msix/, android/, ios/, macos/, web/, linux/, tray/, png/), so that no two targets
// can ever write the same path, whatever the name of the files.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <array>
#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

#include "document/frame_set.h"
#include "document/layer_stack.h"

namespace glimmer {

enum class ExportTarget { Windows, Msix, Android, Ios, MacOS, Web, Linux, Tray, Png };

// The one table of targets, in the order the files are planned and listed: the target, its
// name on the command line (and its folder when there are several), and what the user reads.
struct ExportTargetInfo {
    ExportTarget target;
    const char* name;
    const char* label;
};
inline constexpr std::array<ExportTargetInfo, 9> EXPORT_TARGETS{{
    {ExportTarget::Windows, "windows", QT_TRANSLATE_NOOP("glimmer::ExportTarget", "Windows")},
    {ExportTarget::Msix, "msix", QT_TRANSLATE_NOOP("glimmer::ExportTarget", "Microsoft Store (MSIX)")},
    {ExportTarget::Android, "android", QT_TRANSLATE_NOOP("glimmer::ExportTarget", "Android")},
    {ExportTarget::Ios, "ios", QT_TRANSLATE_NOOP("glimmer::ExportTarget", "iOS")},
    {ExportTarget::MacOS, "macos", QT_TRANSLATE_NOOP("glimmer::ExportTarget", "macOS")},
    {ExportTarget::Web, "web", QT_TRANSLATE_NOOP("glimmer::ExportTarget", "Web")},
    {ExportTarget::Linux, "linux", QT_TRANSLATE_NOOP("glimmer::ExportTarget", "Linux")},
    {ExportTarget::Tray, "tray", QT_TRANSLATE_NOOP("glimmer::ExportTarget", "Tray")},
    {ExportTarget::Png, "png", QT_TRANSLATE_NOOP("glimmer::ExportTarget", "PNG")},
}};

// Every target, in the table's order.
inline constexpr std::array<ExportTarget, EXPORT_TARGETS.size()> ALL_EXPORT_TARGETS = [] {
    std::array<ExportTarget, EXPORT_TARGETS.size()> all{};
    for (size_t i = 0; i < all.size(); ++i) all[i] = EXPORT_TARGETS[i].target;
    return all;
}();

// "windows", "msix", ...: the target's name on the command line.
QString export_target_name(ExportTarget target);
// "Windows", "Microsoft Store (MSIX)", ...: the target as the export dialog shows it, in the
// user's language.
QString export_target_label(ExportTarget target);
std::optional<ExportTarget> export_target_from_name(const QString& name);

// What is exported: the document's frames (square Format_RGBA8888, each as wide as its key, at
// least one: the Default appearance as Save writes it) and, when the document came from an
// SVG, that SVG's bytes (SVG or SVGZ), which renders every size the document lacks.
struct ExportSource {
    FrameMap frames;
    QByteArray vector;
    // Sizes already rendered from `vector` (the converter renders them with its open, in one
    // run of the renderer); a size planned from the vector is taken from here when it is here.
    FrameMap rendered;
    // The document's layers, from which the targets take the plate, the art and the
    // appearances. Empty (no sizes) stands for LayerStack::single(frames): the frames are the
    // art, with no plate, Dark as Default and Mono derived. A stack of one raster art layer
    // that shows in Default and Dark is taken the same way, with `vector` for the sizes it
    // lacks. Of any other stack, `frames` must be its composites (the request's appearance,
    // plate and art) at its sizes; its vector layers are rendered at the sizes they lack, and
    // its raster layers made at the sizes the stack lacks with Lanczos from their largest
    // picture; `vector` is not used.
    LayerStack layers;
    // The frames as the document's picture held them in Display P3 (the keys of `frames`), when
    // it did; empty otherwise.
    FrameMap display_p3;
};

struct ExportRequest {
    std::set<ExportTarget> targets;
    // The folder the files go into, which is created when it does not exist (its parent must).
    // With `single_file`, the one file that the one target makes (app.ico, app.icns, x.png).
    QString destination;
    bool single_file = false;
    // The base of the files' names (NAME.ico, hicolor/16x16/apps/NAME.png, ...): one file name,
    // never a path. The Linux and tray targets name their icon by it: the application id
    // (reverse DNS, org.example.App) that AppStream and Flathub look icons up by.
    QString name;
    // What the opaque icons of a document without a plate lie on (apple-touch-icon, the
    // maskable icon, MSIX's plated icons and tiles, Android's background, iOS's 1024, the Play
    // Store icon, the Icon Composer bundle's fill); always opaque.
    QColor background = Qt::white;
    // The appearance the flat icons show (.ico, .icns, PNGs, the web's and Linux's icons, and
    // the plate and the art of every target but the forms that name their own appearance: MSIX's
    // unplated icons, iOS's dark and tinted icons, the monochrome and template icons).
    Appearance appearance = Appearance::Default;
    // macOS: the art scaled to Apple's grid, 824 of 1024, centred on a transparent margin.
    bool macos_inset = false;
    // macOS: also NAME.iconset/ with the file names that Apple's iconutil reads.
    bool iconset = false;
    // PNG: only the frame of this side (any side that a frame may have); every frame otherwise.
    std::optional<int> png_frame;
    // Web: favicon.html links icon.svg even when the document's 16 or 32 was made by hand
    // (browsers that read SVG icons then never show those sizes).
    bool svg_favicon = false;
    // Tray: the Windows notification-area icon from the Mono appearance rather than the art.
    bool tray_from_mono = false;
    // Apple's files that take Display P3 (the .icns's PNG elements, the .iconset, the macOS and
    // iOS asset catalogs' PNGs and the Icon Composer bundle's pictures) keep a source in Display
    // P3 in it, with its profile, the background colour they lie on made Display P3 too; every
    // other file, and every file of a source in sRGB, is sRGB.
    bool keep_display_p3 = false;
};

// Where a size of art comes from.
enum class SizeOrigin {
    Frame,      // the document's frame of that size, as it is
    Vector,     // rendered from the document's SVG
    Resampled,  // the largest frame made smaller with Lanczos
    Enlarged,   // the largest frame made larger with Lanczos: no frame or vector has the detail
};

// What the art of an image is made of: the flat icon (plate and art) in the request's
// appearance, the art or the plate alone, the Dark appearance's art, the Mono silhouette, the
// iOS tint's grey, one layer's own picture, or nothing (an image of its backing alone).
enum class ExportView : std::uint8_t { Flat, Art, Plate, DarkArt, Mono, Tinted, Layer, Nothing };

// A mask over a whole image.
enum class ExportMask : std::uint8_t { None, Circle };

// One picture in a file: the art of side `art` (a square of `view`) centred on a picture of
// side × side (width × side when `width` is set), on transparency or, with `on_plate`, on the
// plate (the plate of the request's appearance, full-bleed; the background colour where the
// document has none); then masked, made black (keeping alpha) with `black`, and with
// `on_background` composed over the request's background colour (opaque).
struct ExportImage {
    int side = 0;
    int art = 0;
    bool on_background = false;
    ExportView view = ExportView::Flat;
    bool on_plate = false;
    int width = 0;  // 0: side
    ExportMask mask = ExportMask::None;
    bool black = false;
    LayerId layer = 0;  // of ExportView::Layer
    int picture_width() const { return width > 0 ? width : side; }
    bool operator==(const ExportImage&) const = default;
    auto operator<=>(const ExportImage&) const = default;
};

// What a file holds: an icon file, a PNG, the document's SVG squared, the web manifest, the
// web's links, a text made with the plan (XML, JSON, an SVG of layers), a symbolic icon made
// of the Mono silhouette of 16 pixels, or a vector layer's SVG as it is.
enum class ExportContent { Ico, Icns, Png, Svg, Manifest, Html, Text, Symbolic, LayerSvg };

struct ExportFile {
    QString path;  // relative to the destination folder, '/'-separated
    ExportTarget target = ExportTarget::Windows;
    ExportContent content = ExportContent::Png;
    std::vector<ExportImage> images;  // largest first; none for SVG and text files
    QByteArray text;                  // a Text file's bytes
    LayerId layer = 0;                // a LayerSvg's layer
    bool opaque_rgb = false;          // a PNG written as 24-bit RGB (the image is opaque)
};

// A side of art in a view (and of a layer): what the files' images are made of.
struct ExportArtKey {
    ExportView view = ExportView::Flat;
    int side = 0;
    LayerId layer = 0;
    auto operator<=>(const ExportArtKey&) const = default;
};

struct ExportPlan {
    std::vector<ExportFile> files;
    // Every side of art that the files need, largest first, and where it comes from.
    std::map<int, SizeOrigin, std::greater<int>> art;
    // Every art of a view other than Flat that the images need (a Flat side is in `art`), and the
    // plates they lie on.
    std::set<ExportArtKey> views;
    // What the targets derive because the document lacks it, what they leave out and why, and
    // what the name lacks for a platform: one sentence each, for standard error and the
    // dialog.
    std::vector<QString> notes;
    // Why the request cannot be exported (a refused name, a missing target, ...); empty when it can.
    QString error;
    bool ok() const { return error.isEmpty(); }

    // The sides of art that are enlarged, smallest first.
    std::vector<int> enlarged() const;
};

// The files and sizes that `request` makes of `source`. Refuses a name that is empty, "." or
// "..", or holds a path separator, a control character or a character that changes how the
// name reads without being seen (bidirectional marks and overrides, zero-width characters,
// line and paragraph separators); a single file with other than one Windows, macOS or PNG
// file; an .iconset with a single file; a plan in which two files would have one path (also
// when told apart only by case, as some file systems do not) or a file would stand where
// another needs a folder.
ExportPlan plan_export(const ExportSource& source, const ExportRequest& request);

// Why `name` cannot be the base of the files' names (see plan_export); empty when it can.
QString export_name_problem(const QString& name);

// The folder of `target`'s files inside the destination ("web/"), or "" when the request has
// only that target.
QString target_folder(const ExportRequest& request, ExportTarget target);

// Why `files` cannot be written as one set: two of them with one path, compared as a file
// system that ignores case would ("Favicon.ico" and "favicon.ico"), or one whose path is a
// folder that another's path passes through; empty when they can.
QString colliding_paths(const std::vector<ExportFile>& files);

// The plain sides (art as wide as the file's image) that the targets of `request` take from
// the document, largest first: what a converter may render from a vector in advance.
std::vector<int> planned_sides(const ExportRequest& request);

// How far an export is: `done` of `total` files are made; `file` is the one made last.
using ExportProgress = std::function<void(int done, int total, const QString& file)>;

struct ExportResult {
    QString error;               // names the file that failed; empty on success
    std::vector<QString> files;  // the paths written, as planned (relative to the destination)
    // Files of an earlier export of the same name that this one did not write again, removed.
    std::vector<QString> removed;
    bool ok() const { return error.isEmpty(); }
};

// What an export would do to its destination folder before it is written: the files of the
// plan that are there already, and the files of an earlier export of the same name (recorded
// in the folder's list of exported sets) that this export does not write and would remove.
struct ExportOverlap {
    std::vector<QString> replaced;  // relative paths, in the plan's order
    std::vector<QString> removed;   // relative paths, sorted
    bool earlier_set = false;       // the folder records an earlier export of this name
    bool empty() const { return replaced.empty() && removed.empty(); }
};
ExportOverlap destination_overlap(const ExportRequest& request, const ExportPlan& plan);

// The error of an export that was cancelled.
inline const QString kExportCancelled = QStringLiteral("The export was cancelled.");

// Makes and writes every file of `plan` (from plan_export for the same source and request).
// Every file is written through the atomic writer into a temporary folder beside the
// destination, then the set is moved into place: into a new folder at once, into an existing
// one file by file, the files it replaces set aside until the last is in place. On any failure,
// or once `cancel` is requested, nothing of the set remains and the destination holds what it
// held; the error names the file that failed ("Cannot write “out/app.icns”: ...").
//
// Inside the destination nothing is reached through a symbolic link: a folder of the set's
// paths that is a link is refused. The destination keeps a list of the sets exported into it
// (kExportSetsFile), by name; the files of an earlier set of this name that this one does not
// write are removed with the move, and only while each is still the file that was written.
//
// The temporary folder is named after this process (kStagingPrefix): an export first removes
// the temporary folders that exports of processes that have ended left in or beside the
// destination, putting back what such an export had moved when it ended in the middle of the
// move. While the set is written, SIGTERM, SIGHUP and SIGINT remove the temporary folder before
// the process ends; during the move they wait until it is complete or taken back.
ExportResult write_export(const ExportSource& source, const ExportRequest& request, const ExportPlan& plan,
                          const ExportProgress& progress = {}, std::stop_token cancel = {});

// The SVG text of an SVG or SVGZ file's bytes (SVGZ inflated, within the renderer's cap on
// text); empty when an SVGZ cannot be inflated.
QByteArray svg_text_of(const QByteArray& vector);

// The list of exported sets that an export keeps in its destination folder.
inline const QString kExportSetsFile = QStringLiteral(".glimmerdraw-export.json");
// The start of the name of an export's temporary folder.
inline const QString kStagingPrefix = QStringLiteral(".glimmerdraw-export-");

// Removes the temporary folders that exports of processes that have ended left in `folder`
// (putting back what such an export had moved into `folder`); the number removed.
int remove_stale_staging(const QString& folder);

}  // namespace glimmer
