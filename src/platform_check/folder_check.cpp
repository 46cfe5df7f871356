// The folder checker: the walk within its budgets, the recognition of the sets, the icon files.
#include "platform_check/folder_check.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <set>

#include "codecs/byte_view.h"
#include "codecs/image_decoders.h"
#include "codecs/png_format.h"
#include "codecs/sniff.h"
#include "fileio/file_io.h"
#include "icnsfile/icns_check.h"
#include "icofile/ico.h"
#include "icofile/ico_check.h"
#include "platform_check/check_context.h"

namespace glimmer {

bool FolderCheck::has_error() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const FolderFinding& f) { return f.finding.severity == IcoFinding::Severity::Error; });
}

namespace folder_check {

Context::Context(const QString& root, const FolderCheckLimits& limits, FolderCheck* result,
                 const std::map<QString, QByteArray>* memory)
    : root_(root), memory_(memory), limits_(limits), result_(result) {}

QString Context::root_name() const {
    return QFileInfo(QDir::cleanPath(root_)).fileName();
}

QString Context::shown(const QString& path) const {
    if (path.isEmpty()) return root_;
    return root_.endsWith(QLatin1Char('/')) ? root_ + path : root_ + QLatin1Char('/') + path;
}

void Context::add(const QString& path, IcoFinding::Severity severity, const QString& message) {
    // The last place says how many more there were, and is an error when one of them is.
    const bool is_error = severity == IcoFinding::Severity::Error;
    if (findings_left_over_ == 0 && int(result_->findings.size()) + 1 < limits_.findings) {
        result_->findings.push_back({shown(path), {severity, message}});
        return;
    }
    if (findings_left_over_ == 0) result_->findings.push_back({shown(QString()), {}});
    ++findings_left_over_;
    hidden_error_ = hidden_error_ || is_error;
    result_->findings.back() = {
        shown(QString()),
        {hidden_error_ ? IcoFinding::Severity::Error : IcoFinding::Severity::Warning,
         findings_left_over_ == 1 ? QStringLiteral("1 more finding is not shown")
                                  : QStringLiteral("%1 more findings are not shown").arg(findings_left_over_)}};
}

void Context::error(const QString& path, const QString& message) {
    add(path, IcoFinding::Severity::Error, message);
}

void Context::warning(const QString& path, const QString& message) {
    add(path, IcoFinding::Severity::Warning, message);
}

void Context::recognised(const QString& path, const QString& what) {
    result_->sets.push_back(shown(path) + QStringLiteral(": ") + what);
}

bool Context::walk() {
    bool whole = true;
    if (memory_) {
        std::set<QString> folders;
        for (const auto& [path, bytes] : *memory_) {
            if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("//"))) continue;
            if (int(entries_.size()) >= limits_.entries) {
                warning(QString(), QStringLiteral("the folder holds more than %1 files and folders: the rest is not "
                                                  "checked")
                                       .arg(limits_.entries));
                whole = false;
                break;
            }
            if (path.count(QLatin1Char('/')) > limits_.depth) {
                warning(parent_of(path),
                        QStringLiteral("lies more than %1 folders deep: it is not checked").arg(limits_.depth));
                continue;
            }
            entries_.push_back({path, false, bytes.size()});
            for (QString at = parent_of(path); !at.isEmpty(); at = parent_of(at))
                if (folders.insert(at).second) entries_.push_back({at, true, 0});
        }
    } else {
        whole = walk_folder(QString(), 0);
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
    for (size_t i = 0; i < entries_.size(); ++i) {
        index_[entries_[i].path] = i;
        children_[parent_of(entries_[i].path)].push_back(i);
    }
    return whole;
}

bool Context::walk_folder(const QString& relative, int depth) {
    const QDir dir(relative.isEmpty() ? root_ : root_ + QLatin1Char('/') + relative);
    const QFileInfoList listed =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : listed) {
        if (int(entries_.size()) >= limits_.entries) {
            warning(relative, QStringLiteral("the folder holds more than %1 files and folders: the rest is not checked")
                                  .arg(limits_.entries));
            return false;
        }
        if (info.isSymLink()) continue;  // nothing is reached through a link
        const QString path = joined(relative, info.fileName());
        if (info.isDir()) {
            entries_.push_back({path, true, 0});
            if (depth + 1 > limits_.depth) {
                warning(path, QStringLiteral("lies more than %1 folders deep: it is not checked").arg(limits_.depth));
                continue;
            }
            if (!walk_folder(path, depth + 1)) return false;
        } else if (info.isFile()) {
            entries_.push_back({path, false, info.size()});
        }
    }
    return true;
}

const Entry* Context::find(const QString& path) const {
    const auto found = index_.find(path);
    return found == index_.end() ? nullptr : &entries_[found->second];
}

std::vector<const Entry*> Context::children(const QString& folder) const {
    std::vector<const Entry*> out;
    if (const auto found = children_.find(folder); found != children_.end())
        for (size_t i : found->second) out.push_back(&entries_[i]);
    return out;
}

std::optional<QByteArray> Context::read(const QString& path) {
    const Entry* entry = find(path);
    if (!entry || entry->folder) return std::nullopt;
    if (entry->size > limits_.file_bytes) {
        error(path, QStringLiteral("holds %1 bytes, more than an icon needs (%2): it is not read")
                        .arg(entry->size)
                        .arg(limits_.file_bytes));
        return std::nullopt;
    }
    if (bytes_read_ + entry->size > limits_.total_bytes) {
        if (!bytes_said_)
            warning(path, QStringLiteral("the files read so far hold %1 bytes: this and the rest are not checked")
                              .arg(bytes_read_));
        bytes_said_ = true;
        return std::nullopt;
    }
    QByteArray data;
    if (memory_) {
        data = memory_->at(path);
    } else if (FileResult<QByteArray> read = read_input_file(shown(path), limits_.file_bytes); !read) {
        error(path, read.problem().describe());
        return std::nullopt;
    } else {
        data = std::move(read).value();
    }
    bytes_read_ += data.size();
    return data;
}

std::optional<PngFacts> Context::png_facts(const QString& path, const QByteArray& data) {
    const ByteView v(data);
    png::Ihdr header;
    if (!png::read_ihdr(v, &header)) {
        error(path, sniff_format(data) == ImageFormat::Unknown
                        ? QStringLiteral("is no PNG picture")
                        : QStringLiteral("is no PNG picture but a picture of another format"));
        return std::nullopt;
    }
    PngFacts facts;
    facts.width = int(std::min<quint32>(header.width, 0x7fffffff));
    facts.height = int(std::min<quint32>(header.height, 0x7fffffff));
    facts.colour_type = header.color_type;
    // The chunks before the image data, by their lengths.
    qint64 at = sizeof png::kSignature;
    quint32 length = 0;
    while (v.u32_be(at, &length) && v.has(at + 4, 4)) {
        const QByteArray type = data.mid(at + 4, 4);
        const qint64 body = at + 8;
        if (type == "IDAT" || type == "IEND" || !v.has(body, qint64(length))) break;
        if (type == "tRNS") facts.has_trns = true;
        if (type == "sRGB") facts.has_srgb = true;
        if (type == "iCCP") {
            facts.has_icc = true;
            const qsizetype nul = data.indexOf('\0', body);
            if (nul > body && nul - body < 80) facts.icc_name = QString::fromLatin1(data.mid(body, nul - body));
        }
        if (type == "gAMA" && length == 4) {
            quint32 gamma = 0;
            if (v.u32_be(body, &gamma)) facts.gamma = gamma;
        }
        if (type == "cHRM" && length == 32) {
            // sRGB's white point and primaries, times 100000.
            static const quint32 kSrgb[8] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
            for (int i = 0; i < 8; ++i) {
                quint32 value = 0;
                v.u32_be(body + 4 * i, &value);
                if (std::abs(qint64(value) - qint64(kSrgb[i])) > 100) facts.non_srgb_chromaticities = true;
            }
        }
        at = body + qint64(length) + 4;
    }
    return facts;
}

QImage Context::decode(const QString& path, const QByteArray& data) {
    PictureInfo info;
    DecodeProblem problem;
    if (!read_png_info(data, &info, &problem)) {
        error(path, describe(problem));
        return {};
    }
    const qint64 pixels = qint64(info.width) * info.height;
    if (pixels_decoded_ + pixels > limits_.pixels) {
        if (!pixels_said_)
            warning(path, QStringLiteral("the pictures decoded so far hold %1 pixels: this one and the rest are "
                                         "not decoded")
                              .arg(pixels_decoded_));
        pixels_said_ = true;
        return {};
    }
    pixels_decoded_ += pixels;
    ImageCollector collector;
    if (!decode_png(data, collector, &problem)) {
        error(path, describe(problem));
        return {};
    }
    return collector.image();
}

double art_reach(const QImage& image, int alpha) {
    double farthest = 0;
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[4 * x + 3] < alpha) continue;
            // The pixel's farthest corner.
            const double dx = std::max(std::abs(x - cx), std::abs(x + 1 - cx));
            const double dy = std::max(std::abs(y - cy), std::abs(y + 1 - cy));
            farthest = std::max(farthest, std::hypot(dx, dy));
        }
    }
    return farthest / std::max(1, image.width());
}

// ---- Icon files -----------------------------------------------------------------------------------

void check_icon_file(Context& context, const QString& path) {
    const std::optional<QByteArray> data = context.read(path);
    if (!data) return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const ImageFormat format = sniff_format(*data);
    if (suffix == QLatin1String("icns")) {
        for (const IcoFinding& f : check_icns(*data)) context.add(path, f.severity, f.message);
        return;
    }
    if (format == ImageFormat::Png) {
        context.error(path, QStringLiteral("is a PNG picture named .%1, not an icon file: Windows' resource compiler "
                                           "refuses it (RC2175), and Windows shows no icon for it")
                                .arg(suffix));
        return;
    }
    for (const IcoFinding& f : check_ico(*data)) context.add(path, f.severity, f.message);
    const Result<std::vector<IcoEntryInfo>, IcoProblem> listed = list_ico_entries(*data);
    if (!listed || listed->empty()) return;
    const std::vector<IcoEntryInfo>& entries = *listed;
    const auto area = [](const IcoEntryInfo& e) { return qint64(e.width) * e.height; };
    const auto largest =
        std::max_element(entries.begin(), entries.end(),
                         [&](const IcoEntryInfo& a, const IcoEntryInfo& b) { return area(a) < area(b); });
    if (area(entries.front()) < area(*largest))
        context.warning(path, QStringLiteral("the first image is %1x%2, not the largest (%3x%4): readers that take the "
                                             "first image (some installers and tools) show the small one")
                                  .arg(entries.front().width)
                                  .arg(entries.front().height)
                                  .arg(largest->width)
                                  .arg(largest->height));
}

void check_play_icon(Context& context, const QString& path) {
    const std::optional<QByteArray> data = context.read(path);
    if (!data) return;
    const std::optional<PngFacts> facts = context.png_facts(path, *data);
    if (!facts) return;
    if (data->size() > 1024 * 1024)
        context.error(
            path, QStringLiteral("holds %1 bytes: Google Play takes a store icon of at most 1 MB").arg(data->size()));
    if (facts->width != 512 || facts->height != 512)
        context.error(
            path,
            QStringLiteral("is %1x%2: Google Play takes a store icon of 512x512").arg(facts->width).arg(facts->height));
    const bool srgb_profile = facts->icc_name.contains(QLatin1String("sRGB"), Qt::CaseInsensitive);
    if ((facts->has_icc && !srgb_profile) || (facts->gamma && *facts->gamma != 45455 && !facts->has_srgb) ||
        facts->non_srgb_chromaticities)
        context.error(path, QStringLiteral("is not sRGB (%1): Google Play takes sRGB store icons, and other colours "
                                           "shift")
                                .arg(facts->has_icc ? QStringLiteral("an ICC profile “%1”").arg(facts->icc_name)
                                                    : QStringLiteral("other gamma or primaries")));
    const QImage image = context.decode(path, *data);
    if (image.isNull()) return;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[4 * x + 3] < 255) {
                context.error(path, QStringLiteral("has transparent pixels (the first at %1, %2): Google Play takes an "
                                                   "opaque store icon")
                                        .arg(x)
                                        .arg(y));
                return;
            }
    }
}

}  // namespace folder_check

using namespace folder_check;

namespace {

// Recognises the sets among the walked entries and runs each set's rules.
void check_sets(Context& context) {
    context.walk();

    // The sets, by their folders' names and what they hold; the icon files in none of them are
    // checked alone.
    std::set<QString> in_a_set;  // folders whose files a set's rules check
    const auto claim = [&](const QString& folder_path) { in_a_set.insert(folder_path); };
    const auto inside_claimed = [&](const QString& path) {
        for (QString at = parent_of(path);; at = parent_of(at)) {
            if (in_a_set.count(at)) return true;
            if (at.isEmpty()) return false;
        }
    };
    const auto has_child = [&](const QString& folder_path, const std::function<bool(const Entry&)>& test) {
        for (const Entry* child : context.children(folder_path))
            if (test(*child)) return true;
        return false;
    };
    // Copied: the rules may add nothing to the entries, but the findings grow as they run.
    const std::vector<Entry> entries = context.entries();
    bool any = false;
    // The folder checked may be a set itself (--check App.appiconset), named as it was named.
    std::vector<Entry> candidates{{QString(), true, 0}};
    for (const Entry& entry : entries)
        if (entry.folder) candidates.push_back(entry);
    for (const Entry& entry : candidates) {
        if (entry.path.isEmpty() ? false : inside_claimed(entry.path)) continue;
        const QString name = entry.path.isEmpty() ? context.root_name() : base_name(entry.path);
        const QString lower = name.toLower();
        if (lower.endsWith(QLatin1String(".appiconset"))) {
            context.recognised(entry.path, QStringLiteral("an asset catalog's app icon set"));
            check_asset_catalog(context, entry.path);
        } else if (lower.endsWith(QLatin1String(".iconset"))) {
            context.recognised(entry.path, QStringLiteral("a macOS .iconset folder"));
            check_iconset(context, entry.path);
        } else if (lower.endsWith(QLatin1String(".icon")) &&
                   context.find(joined(entry.path, QStringLiteral("icon.json")))) {
            context.recognised(entry.path, QStringLiteral("an Icon Composer bundle"));
            check_icon_composer(context, entry.path);
        } else if (has_child(entry.path, [](const Entry& c) {
                       return c.folder && base_name(c.path).startsWith(QLatin1String("mipmap-"));
                   })) {
            context.recognised(entry.path, QStringLiteral("an Android resource folder"));
            check_android_res(context, entry.path);
        } else if (lower == QLatin1String("assets") && has_child(entry.path, [](const Entry& c) {
                       const QString n = base_name(c.path).toLower();
                       return !c.folder &&
                              (n.contains(QLatin1String(".targetsize-")) || n.contains(QLatin1String(".scale-")));
                   })) {
            context.recognised(entry.path, QStringLiteral("an MSIX package's Assets folder"));
            check_msix_assets(context, entry.path);
        } else if (lower == QLatin1String("hicolor")) {
            context.recognised(entry.path, QStringLiteral("a hicolor icon theme"));
            check_hicolor(context, entry.path);
        } else {
            continue;
        }
        claim(entry.path);
        any = true;
    }
    // Web folders: a manifest among the files (the folder checked itself too).
    for (const Entry& candidate : candidates) {
        const QString& at = candidate.path;
        if (in_a_set.count(at) || (!at.isEmpty() && inside_claimed(at))) continue;
        for (const Entry* child : context.children(at)) {
            const QString n = base_name(child->path).toLower();
            if (child->folder || !(n.endsWith(QLatin1String(".webmanifest")) || n == QLatin1String("manifest.json")))
                continue;
            context.recognised(at, QStringLiteral("a web site's icons and manifest"));
            check_web_folder(context, at, child->path);
            claim(at);
            any = true;
            break;
        }
    }
    // What no set's rules checked: icon files, and Play Store icons beside an Android folder.
    for (const Entry& entry : entries) {
        if (entry.folder || inside_claimed(entry.path)) continue;
        const QString n = base_name(entry.path).toLower();
        if (n.endsWith(QLatin1String(".ico")) || n.endsWith(QLatin1String(".cur")) ||
            n.endsWith(QLatin1String(".icns"))) {
            check_icon_file(context, entry.path);
            any = true;
        } else if (n.startsWith(QLatin1String("play-store")) && n.endsWith(QLatin1String(".png"))) {
            check_play_icon(context, entry.path);
            any = true;
        }
    }
    if (!any)
        context.warning(QString(), QStringLiteral("holds no platform's icon set (.appiconset, .iconset, .icon, Android "
                                                  "res/, MSIX Assets/, a web manifest, hicolor/) nor icon files"));
}

}  // namespace

FolderCheck check_folder(const QString& folder, const FolderCheckLimits& limits) {
    FolderCheck result;
    Context context(folder, limits, &result);
    const QFileInfo info(folder);
    if (!info.isDir()) {
        context.error(QString(), info.exists() ? QStringLiteral("is not a folder") : QStringLiteral("does not exist"));
        return result;
    }
    if (!QDir(folder).isReadable()) {
        context.error(QString(), QStringLiteral("cannot be read"));
        return result;
    }
    check_sets(context);
    return result;
}

FolderCheck check_files(const std::map<QString, QByteArray>& files, const QString& shown_as,
                        const FolderCheckLimits& limits) {
    FolderCheck result;
    Context context(shown_as, limits, &result, &files);
    check_sets(context);
    return result;
}

bool read_icon_composer(const QByteArray& json, ComposerIcon* icon, QString* error) {
    constexpr qsizetype kMaxBytes = 1024 * 1024;
    constexpr int kMaxLayers = 1000;
    if (json.size() > kMaxBytes) {
        *error = QStringLiteral("icon.json holds more than 1 MB");
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("icon.json is no JSON object (%1)").arg(parse.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    *icon = {};
    const auto colour_of = [](const QJsonValue& fill) {
        const QJsonObject o = fill.toObject();
        for (const char* kind : {"solid", "automatic-gradient"})
            if (o.value(QLatin1String(kind)).isString()) return o.value(QLatin1String(kind)).toString();
        return QString();
    };
    icon->fill = colour_of(root.value(QStringLiteral("fill")));
    for (const QJsonValue& s : root.value(QStringLiteral("fill-specializations")).toArray()) {
        const QJsonObject o = s.toObject();
        const QString appearance = o.value(QStringLiteral("appearance")).toString();
        if (appearance.isEmpty()) icon->fill = colour_of(o.value(QStringLiteral("value")));
        if (appearance == QLatin1String("dark")) icon->dark_fill = colour_of(o.value(QStringLiteral("value")));
    }
    const QJsonValue groups = root.value(QStringLiteral("groups"));
    if (!groups.isArray()) {
        *error = QStringLiteral("icon.json has no groups");
        return false;
    }
    for (const QJsonValue& group : groups.toArray()) {
        const QJsonValue layers = group.toObject().value(QStringLiteral("layers"));
        if (!layers.isArray()) {
            *error = QStringLiteral("a group of icon.json has no layers");
            return false;
        }
        for (const QJsonValue& value : layers.toArray()) {
            if (int(icon->layers.size()) >= kMaxLayers) {
                *error = QStringLiteral("icon.json has more than %1 layers").arg(kMaxLayers);
                return false;
            }
            const QJsonObject o = value.toObject();
            ComposerIcon::Layer layer;
            layer.name = o.value(QStringLiteral("name")).toString();
            layer.image = o.value(QStringLiteral("image-name")).toString();
            layer.opacity = o.value(QStringLiteral("opacity")).toDouble(1);
            layer.hidden = o.value(QStringLiteral("hidden")).toBool(false);
            std::optional<bool> dark;
            for (const QJsonValue& s : o.value(QStringLiteral("hidden-specializations")).toArray()) {
                const QJsonObject spec = s.toObject();
                const bool hidden = spec.value(QStringLiteral("value")).toBool(false);
                if (!spec.contains(QStringLiteral("appearance")) && !spec.contains(QStringLiteral("idiom")))
                    layer.hidden = hidden;
                if (spec.value(QStringLiteral("appearance")).toString() == QLatin1String("dark")) dark = hidden;
            }
            layer.hidden_dark = dark.value_or(layer.hidden);
            icon->layers.push_back(layer);
        }
    }
    return true;
}

}  // namespace glimmer
