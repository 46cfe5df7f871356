#pragma once

// Checking a whole folder of icons for the platforms that consume it: the sets it holds are
// recognised by their names and layouts, whoever wrote them (an Apple asset catalog's
// .appiconset, an .iconset, an Icon Composer bundle, an Android res/ folder, an MSIX Assets/
// folder, a web folder with a manifest, a hicolor/ icon theme, and the ICO and ICNS files in
// any of them), and each file is checked for what its platform would do wrong with it: a
// missing size or form that the platform requires, a picture of another size than its place
// says, transparency where the platform shows black, art outside a safe zone (measured on the
// pixels), a manifest that does not make a site installable, an icon name that is not the
// application's id, and the icon files' own faults (icofile/ico_check.h, icnsfile/icns_check.h).
//
// Bounded like every reader of outside bytes, for the whole folder: the entries walked, the
// depth, the bytes read, the pixels decoded and the findings reported. What lies beyond a
// limit is not checked, and a finding says so.

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

#include "codecs/icon_finding.h"
#include "codecs/limits.h"

namespace glimmer {

struct FolderCheckLimits {
    int entries = 20000;                       // files and folders walked, together
    int depth = 16;                            // folders below the one checked
    qint64 file_bytes = 64LL * 1024 * 1024;    // the most one file may hold to be read
    qint64 total_bytes = 512LL * 1024 * 1024;  // every file read, together
    qint64 pixels = MAX_DECODED_PIXELS;        // every picture decoded, together
    int findings = 500;                        // reported; then one finding says how many more
};

struct FolderFinding {
    QString path;  // the file or folder, as the folder checked was named followed by its path in it
    IcoFinding finding;
    bool operator==(const FolderFinding&) const = default;
};

struct FolderCheck {
    // What was recognised, as the report may name it: "DIR/ios/AppIcon.appiconset: an iOS
    // asset catalog", in the order walked.
    std::vector<QString> sets;
    std::vector<FolderFinding> findings;
    bool has_error() const;
};

// Checks the folder at `folder` (links inside it are not followed). A folder that cannot be read
// is one finding, an error; one in which no set is recognised, a warning.
FolderCheck check_folder(const QString& folder, const FolderCheckLimits& limits = {});

// The same of files in memory (path in the folder -> bytes; the folders are their paths'
// parents), the findings naming them as in a folder called `shown_as`: for crafted sets and
// the fuzz target.
FolderCheck check_files(const std::map<QString, QByteArray>& files, const QString& shown_as,
                        const FolderCheckLimits& limits = {});

// An Icon Composer bundle's icon.json as this reader takes it (the fields that the bundles we
// write use): the fill, its Dark specialization, the layers of every group (front first) with
// their image, opacity and the appearances they are hidden in.
struct ComposerIcon {
    QString fill;       // "extended-srgb:...", "srgb:...", "display-p3:..." as written; empty for none
    QString dark_fill;  // the fill-specialization of "dark"
    struct Layer {
        QString name;
        QString image;
        double opacity = 1;
        bool hidden = false;       // by default
        bool hidden_dark = false;  // in the dark appearance
    };
    std::vector<Layer> layers;
};

// Reads icon.json's bytes (at most 1 MB, at most 1000 layers); false with `error` saying why.
bool read_icon_composer(const QByteArray& json, ComposerIcon* icon, QString* error);

}  // namespace glimmer
