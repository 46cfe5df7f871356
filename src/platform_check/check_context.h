#pragma once

// What every rule of the folder checker works with: the folder's entries as walked, the budgets
// of the whole check, and the findings.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "platform_check/folder_check.h"

namespace glimmer::folder_check {

struct Entry {
    QString path;  // relative to the folder checked, '/'-separated
    bool folder = false;
    qint64 size = 0;
};

// A PNG's header and the chunks that say its colours, read without decoding.
struct PngFacts {
    int width = 0, height = 0;
    int colour_type = 0;  // IHDR's: 2 RGB, 6 RGBA, ...
    bool has_trns = false;
    bool has_srgb = false;
    QString icc_name;  // iCCP's profile name; empty for none
    bool has_icc = false;
    std::optional<quint32> gamma;  // gAMA's value
    bool non_srgb_chromaticities = false;
};

class Context {
public:
    // The folder at `root`, or, with `memory`, the files it holds (path -> bytes; the folders
    // are their paths' parents), shown as in a folder named `root`.
    Context(const QString& root, const FolderCheckLimits& limits, FolderCheck* result,
            const std::map<QString, QByteArray>* memory = nullptr);

    // The entries below the folder, as walked (sorted by path); false when a limit cut the walk.
    bool walk();
    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* find(const QString& path) const;
    // The entries directly inside `folder` ("" for the root).
    std::vector<const Entry*> children(const QString& folder) const;

    // The whole file, within the budgets; nothing (and a finding) when it cannot be read.
    std::optional<QByteArray> read(const QString& path);
    // A PNG's facts; nothing (and a finding) when the file is no PNG.
    std::optional<PngFacts> png_facts(const QString& path, const QByteArray& data);
    // The picture of a PNG, Format_RGBA8888, within the pixel budget; a null image (and a
    // finding) when it cannot be decoded.
    QImage decode(const QString& path, const QByteArray& data);

    void add(const QString& path, IcoFinding::Severity severity, const QString& message);
    void error(const QString& path, const QString& message);
    void warning(const QString& path, const QString& message);
    void recognised(const QString& path, const QString& what);

    // The name of the folder checked (its last component).
    QString root_name() const;
    // The path as the report shows it: the folder as it was named, then the path in it.
    QString shown(const QString& path) const;

private:
    bool walk_folder(const QString& relative, int depth);

    QString root_;
    const std::map<QString, QByteArray>* memory_;
    FolderCheckLimits limits_;
    FolderCheck* result_;
    std::vector<Entry> entries_;
    std::map<QString, size_t> index_;
    std::map<QString, std::vector<size_t>> children_;  // by the folder they are in
    qint64 bytes_read_ = 0;
    qint64 pixels_decoded_ = 0;
    int findings_left_over_ = 0;
    bool hidden_error_ = false;
    bool bytes_said_ = false, pixels_said_ = false;
};

// The rules, one for each kind of set; each is given the set's folder (relative to the root).
void check_asset_catalog(Context& context, const QString& folder);
void check_iconset(Context& context, const QString& folder);
void check_icon_composer(Context& context, const QString& folder);
void check_android_res(Context& context, const QString& folder);
void check_msix_assets(Context& context, const QString& folder);
void check_web_folder(Context& context, const QString& folder, const QString& manifest);
void check_hicolor(Context& context, const QString& folder);
// An ICO or CUR file (whatever its content: a PNG named so is a finding), an ICNS file.
void check_icon_file(Context& context, const QString& path);
// A Google Play store icon (play-store*.png).
void check_play_icon(Context& context, const QString& path);

// The farthest a pixel of `image` with alpha of at least `alpha` lies from the centre, as a
// fraction of the side.
double art_reach(const QImage& image, int alpha);

// The last component of a path.
inline QString base_name(const QString& path) {
    return path.section(QLatin1Char('/'), -1);
}
inline QString parent_of(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}
inline QString joined(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

}  // namespace glimmer::folder_check
