#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace glimmer {

// Every platform's target but the PNGs, by their command-line names: what Export makes first.
QStringList default_export_targets();

// What File › Export... is asked to make: the targets by their command-line names ("windows",
// "msix", ..., "png"; export/export.h's table), where, under what name, and the options of the
// targets.
struct ExportChoice {
    QStringList targets = default_export_targets();
    QString folder;
    QString name;
    QColor background = Qt::white;  // what the web's opaque icons lie on
    bool macos_inset = false;       // the art on Apple's grid, 824 of 1024
    bool iconset = false;           // NAME.iconset/ beside NAME.icns
    bool svg_favicon = false;       // favicon.html links icon.svg beside a hand-drawn 16 or 32
    bool tray_from_mono = false;    // the Windows notification-area icon from Mono
    bool operator==(const ExportChoice&) const = default;

    // The last choice made, kept between runs in the editor's settings; the defaults above
    // before the first.
    static ExportChoice remembered();
    void remember() const;
};

// What the export of a choice would make, as the dialog shows it: the sizes of art and where
// each comes from, or why it cannot be made (and then Export is disabled).
struct ExportPreview {
    QString text;
    bool ok = true;
};
using ExportPreviewer = std::function<ExportPreview(const ExportChoice&)>;

}  // namespace glimmer
