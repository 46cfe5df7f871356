// Planning an export: each target's files, the images in them, and where every size of art
// comes from.
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "document/composite.h"
#include "document/derive.h"
#include "document/rgba.h"
#include "export/export.h"
#include "export/export_art.h"
#include "export/export_layers.h"
#include "export/export_texts.h"
#include "icnsfile/icns.h"
#include "platform_check/application_id.h"
#include "svg/common/svg_protocol.h"

namespace glimmer {

namespace {

// The sizes Windows 11 asks an icon for at its scale factors and in its views (menus, title bar,
// taskbar, search, Start), largest first.
constexpr std::array<int, 14> kWindowsSizes{256, 96, 80, 72, 64, 60, 48, 40, 36, 32, 30, 24, 20, 16};
// The .iconset folder's files: the name's size and the image's side.
struct IconsetEntry {
    const char* file;
    int side;
};
constexpr std::array<IconsetEntry, 10> kIconsetEntries{{
    {"icon_16x16.png", 16},
    {"icon_16x16@2x.png", 32},
    {"icon_32x32.png", 32},
    {"icon_32x32@2x.png", 64},
    {"icon_128x128.png", 128},
    {"icon_128x128@2x.png", 256},
    {"icon_256x256.png", 256},
    {"icon_256x256@2x.png", 512},
    {"icon_512x512.png", 512},
    {"icon_512x512@2x.png", 1024},
}};
// The freedesktop icon theme's raster sizes for applications.
constexpr std::array<int, 9> kHicolorSizes{512, 256, 128, 64, 48, 32, 24, 22, 16};
constexpr std::array<int, 3> kFaviconSizes{48, 32, 16};
constexpr int kAppleTouchSide = 180;
constexpr int kMaskableSide = 512;

// The side of the art on Apple's grid: 824 of 1024, rounded to the nearest pixel.
int inset_art(int side) {
    return (side * 824 + 512) / 1024;
}

}  // namespace

QString export_name_problem(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("The name of the files is empty.");
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return QStringLiteral("The name “%1” is not a file name: it must not lead into another folder.").arg(name);
    for (const char32_t c : name.toUcs4()) {
        switch (QChar::category(c)) {
            case QChar::Other_Control:
                return QStringLiteral("The name of the files must not hold control characters.");
            // Bidirectional marks, embeddings, overrides and isolates, zero-width spaces and
            // joiners, the byte order mark: they make a name read as another ("gnp.exe" shown as
            // "exe.png"); like line and paragraph separators, they are refused with the controls.
            case QChar::Other_Format:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                return QStringLiteral(
                           "The name of the files must not hold U+%1: characters that change how a name reads "
                           "without being seen (direction marks, zero-width characters, line separators) are "
                           "refused like control characters.")
                    .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
            default:
                break;
        }
    }
    return {};
}

namespace {

// Sizes and names of the new targets, each listed once.

// Microsoft Store: the app list icon's target sizes are the Windows sizes; the tiles and the
// package logo at each scale, named by their manifest attribute (the app list icon by the file
// the manifest names for Square44x44Logo).
constexpr std::array<int, 5> kMsixScales{100, 125, 150, 200, 400};
struct MsixLogo {
    const char* file;
    int width, height;
    bool tile;  // the art at two thirds of the height on the plate; otherwise the icon whole
};
constexpr std::array<MsixLogo, 6> kMsixLogos{{
    {"AppList", 44, 44, false},
    {"Square71x71Logo", 71, 71, true},
    {"Square150x150Logo", 150, 150, true},
    {"Wide310x150Logo", 310, 150, true},
    {"Square310x310Logo", 310, 310, true},
    {"StoreLogo", 50, 50, false},
}};
// A base size at a scale, rounded half up as Windows' asset tables give them (71 at 125 %: 89).
int scaled(int base, int percent) {
    return (base * percent + 50) / 100;
}

// Android's densities, as the percentage of mdpi's pixels per dp.
struct Density {
    const char* folder;
    int percent;
};
constexpr std::array<Density, 5> kDensities{{
    {"mipmap-xxxhdpi", 400},
    {"mipmap-xxhdpi", 300},
    {"mipmap-xhdpi", 200},
    {"mipmap-hdpi", 150},
    {"mipmap-mdpi", 100},
}};
constexpr int kAdaptiveDp = 108;  // an adaptive icon layer; 72 of it show, 66 are safe
constexpr int kLegacyDp = 48;
constexpr int kPlayStoreSide = 512;
constexpr int kCatalogSide = 1024;
// The macOS asset catalog's point sizes, each at 1x and 2x.
constexpr std::array<int, 5> kMacCatalogPoints{16, 32, 128, 256, 512};
// The menu bar's template images: point sizes, each at 1x and 2x.
constexpr std::array<int, 3> kMenuBarPoints{16, 18, 22};
// Windows' notification area asks these of an icon across its scales.
constexpr std::array<int, 6> kTraySizes{48, 40, 32, 24, 20, 16};
constexpr int kSymbolicSide = 16;
constexpr int kMonochromeSide = 512;

// "a", "a and b", "a, b and c".
QString words(const QStringList& items) {
    if (items.size() < 2) return items.value(0);
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.back();
}

class Planner {
public:
    Planner(const ExportSource& source, const ExportRequest& request)
        : source_(source), request_(request), stack_(export_stack(source)), plain_(is_plain_stack(stack_)) {}

    ExportPlan plan() {
        if (source_.frames.empty()) return failed(QStringLiteral("There are no frames to export."));
        if (request_.targets.empty()) return failed(QStringLiteral("No target was chosen."));
        if (request_.single_file) {
            const ExportTarget only = *request_.targets.begin();
            if (request_.targets.size() != 1 ||
                (only != ExportTarget::Windows && only != ExportTarget::MacOS && only != ExportTarget::Png))
                return failed(
                    QStringLiteral("Only one Windows icon, macOS icon or PNG picture is written as one file."));
            if (request_.iconset) return failed(QStringLiteral("An .iconset folder needs a destination folder."));
        } else if (const QString problem = export_name_problem(request_.name); !problem.isEmpty()) {
            return failed(problem);
        }
        if (request_.png_frame && (*request_.png_frame < 1 || *request_.png_frame > MAX_FRAME_SIDE))
            return failed(QStringLiteral("A frame's side is from 1 to %1.").arg(MAX_FRAME_SIDE));

        for (ExportTarget target : ALL_EXPORT_TARGETS) {
            if (!request_.targets.count(target)) continue;
            switch (target) {
                case ExportTarget::Windows:
                    plan_windows();
                    break;
                case ExportTarget::Msix:
                    plan_msix();
                    break;
                case ExportTarget::Android:
                    plan_android();
                    break;
                case ExportTarget::Ios:
                    plan_ios();
                    break;
                case ExportTarget::MacOS:
                    plan_macos();
                    break;
                case ExportTarget::Web:
                    plan_web();
                    break;
                case ExportTarget::Linux:
                    plan_linux();
                    break;
                case ExportTarget::Tray:
                    plan_tray();
                    break;
                case ExportTarget::Png:
                    plan_png();
                    break;
            }
        }
        if (request_.single_file) {
            plan_.files.front().path = request_.destination;
        } else if (const QString collision = colliding_paths(plan_.files); !collision.isEmpty()) {
            return failed(collision);
        }
        for (const ExportFile& file : plan_.files)
            for (const ExportImage& image : file.images) need(image);
        say_what_is_derived();
        return std::move(plan_);
    }

private:
    ExportPlan failed(const QString& error) {
        ExportPlan plan;
        plan.error = error;
        return plan;
    }

    // ---- What the images need ----

    SizeOrigin origin(int side) const {
        if (plain_) {
            if (source_.frames.count(side)) return SizeOrigin::Frame;
            if (!source_.vector.isEmpty() && side <= int(svg_protocol::kMaxSide)) return SizeOrigin::Vector;
            return side < source_.frames.begin()->first ? SizeOrigin::Resampled : SizeOrigin::Enlarged;
        }
        if (stack_.has_size(side)) return SizeOrigin::Frame;
        if (is_vector_stack(stack_) && side <= int(svg_protocol::kMaxSide)) return SizeOrigin::Vector;
        return side < stack_.sizes().front() ? SizeOrigin::Resampled : SizeOrigin::Enlarged;
    }

    void need(const ExportImage& image) {
        if (image.view != ExportView::Nothing) {
            plan_.art.emplace(image.art, origin(image.art));
            plan_.views.insert({image.view, image.art, image.layer});
        }
        // A plate of one colour is that colour at any side; another is a picture of its side.
        if (image.on_plate && has_plate(stack_, request_.appearance) && !plate_colour(stack_, request_.appearance)) {
            const int plate = std::max(image.side, image.picture_width());
            plan_.art.emplace(plate, origin(plate));
            plan_.views.insert({ExportView::Plate, plate, 0});
        }
    }

    // The art of the request's appearance alone, at the largest size: whose shape decides how
    // large the art may be inside a safe zone.
    const QImage& largest_art() {
        if (largest_art_.isNull())
            largest_art_ = plain_
                               ? source_.frames.begin()->second
                               : composite(stack_, stack_.sizes().front(), {request_.appearance, RoleChoice::ArtOnly});
        return largest_art_;
    }

    // The largest picture of Mono (drawn, or derived from the art), whose shape decides how
    // large the monochrome layer may be inside its safe zone.
    QImage largest_of(ExportView view) {
        if (view == ExportView::Mono && !plain_)
            return composite(stack_, stack_.sizes().front(), {Appearance::Mono, RoleChoice::ArtOnly});
        const AppearanceSettings& settings = stack_.settings();
        return derive_mono(largest_art(), settings.mono_threshold, settings.mono_colour);
    }

    // The fraction of a picture's side that the art may take when everything of it must lie
    // inside the centred circle of `radius` (a fraction of the side), at most `most`.
    double safe_fraction(double radius, double most) { return safe_art_fraction(largest_art(), radius, most); }

    static int art_of(double fraction, int side) { return std::clamp(int(std::floor(fraction * side)), 1, side); }

    static ExportImage plain(int side) { return {side, side, false}; }
    static ExportImage view(ExportView v, int side, int art = 0) { return {side, art ? art : side, false, v}; }
    // The art of the request's appearance whole on the plate.
    static ExportImage plated(int side, int art = 0, int width = 0) {
        ExportImage image = view(ExportView::Art, side, art);
        image.on_plate = true;
        image.width = width;
        return image;
    }

    void add(ExportTarget target, ExportContent content, const QString& path, std::vector<ExportImage> images = {},
             QByteArray text = {}) {
        ExportFile file;
        file.path = target_folder(request_, target) + path;
        file.target = target;
        file.content = content;
        file.images = std::move(images);
        file.text = std::move(text);
        plan_.files.push_back(std::move(file));
        used_.insert(target);
    }

    // ---- The targets ----

    void plan_windows() {
        std::set<int, std::greater<int>> sides(kWindowsSizes.begin(), kWindowsSizes.end());
        for (const auto& [side, frame] : source_.frames)
            if (side <= ICO_MAX_SIDE) sides.insert(side);
        std::vector<ExportImage> images;
        for (int side : sides) images.push_back(plain(side));
        add(ExportTarget::Windows, ExportContent::Ico, request_.name + QStringLiteral(".ico"), std::move(images));
    }

    void plan_msix() {
        const auto png = [&](const QString& file, ExportImage image) {
            add(ExportTarget::Msix, ExportContent::Png, QStringLiteral("Assets/") + file, {image});
        };
        // The app list icon at each target size: plated, unplated for the dark taskbar and
        // Start (the Dark appearance's art), light-unplated for the light ones (Default's).
        for (int side : kWindowsSizes) {
            const QString base = QStringLiteral("AppList.targetsize-%1").arg(side);
            png(base + QStringLiteral(".png"), plated(side));
            png(base + QStringLiteral("_altform-unplated.png"), view(ExportView::DarkArt, side));
            png(base + QStringLiteral("_altform-lightunplated.png"), view(ExportView::Art, side));
        }
        for (const MsixLogo& logo : kMsixLogos) {
            for (int percent : kMsixScales) {
                const int width = scaled(logo.width, percent), height = scaled(logo.height, percent);
                const int art = logo.tile ? (2 * height + 1) / 3 : height;
                png(QStringLiteral("%1.scale-%2.png").arg(QLatin1String(logo.file)).arg(percent),
                    plated(height, art, width == height ? 0 : width));
            }
        }
        add(ExportTarget::Msix, ExportContent::Text, QStringLiteral("msix-assets.xml"), {},
            msix_assets_xml(request_.name));
        needs_plate_ << QStringLiteral("msix's plated icons and tiles");
        needs_dark_ << QStringLiteral("msix's unplated icons");
    }

    void plan_android() {
        // The foreground's art inside the safe circle (66 of 108 dp), as large as that allows
        // (the art's frame may reach past the 72 dp that show where only its margin lies
        // there); the monochrome layer's likewise, by its own shape. The legacy icons are
        // those 72 dp, the round one masked by a circle.
        const double foreground = safe_fraction(33.0 / kAdaptiveDp, 1.0);
        const double monochrome = safe_art_fraction(largest_of(ExportView::Mono), 33.0 / kAdaptiveDp, 1.0);
        const double legacy = foreground * kAdaptiveDp / 72.0;
        for (const Density& density : kDensities) {
            const QString folder = QStringLiteral("res/%1/").arg(QLatin1String(density.folder));
            const int side = kAdaptiveDp * density.percent / 100;
            add(ExportTarget::Android, ExportContent::Png, folder + QStringLiteral("ic_launcher_foreground.png"),
                {view(ExportView::Art, side, art_of(foreground, side))});
            ExportImage background = view(ExportView::Nothing, side);
            background.on_plate = true;
            add(ExportTarget::Android, ExportContent::Png, folder + QStringLiteral("ic_launcher_background.png"),
                {background});
            add(ExportTarget::Android, ExportContent::Png, folder + QStringLiteral("ic_launcher_monochrome.png"),
                {view(ExportView::Mono, side, art_of(monochrome, side))});
            const int small = kLegacyDp * density.percent / 100;
            const ExportImage square = plated(small, art_of(legacy, small));
            ExportImage round = square;
            round.mask = ExportMask::Circle;
            add(ExportTarget::Android, ExportContent::Png, folder + QStringLiteral("ic_launcher.png"), {square});
            add(ExportTarget::Android, ExportContent::Png, folder + QStringLiteral("ic_launcher_round.png"), {round});
        }
        for (const char* file : {"ic_launcher.xml", "ic_launcher_round.xml"})
            add(ExportTarget::Android, ExportContent::Text,
                QStringLiteral("res/mipmap-anydpi-v26/") + QLatin1String(file), {}, adaptive_icon_xml());
        // Google Play: opaque, a full square, 24-bit so that it always stays under 1 MB.
        ExportImage play = plated(kPlayStoreSide);
        play.on_background = true;
        add(ExportTarget::Android, ExportContent::Png, QStringLiteral("play-store-512.png"), {play});
        plan_.files.back().opaque_rgb = true;
        needs_plate_ << QStringLiteral("android's background layer and Play Store icon");
        needs_mono_ << QStringLiteral("android's monochrome layer");
    }

    void plan_ios() {
        const QString folder = QStringLiteral("AppIcon.appiconset/");
        ExportImage light = plated(kCatalogSide);
        light.on_background = true;  // the default icon is opaque
        add(ExportTarget::Ios, ExportContent::Png, folder + QStringLiteral("AppIcon.png"), {light});
        add(ExportTarget::Ios, ExportContent::Png, folder + QStringLiteral("AppIcon-dark.png"),
            {view(ExportView::DarkArt, kCatalogSide)});
        add(ExportTarget::Ios, ExportContent::Png, folder + QStringLiteral("AppIcon-tinted.png"),
            {view(ExportView::Tinted, kCatalogSide)});
        add(ExportTarget::Ios, ExportContent::Text, folder + QStringLiteral("Contents.json"), {},
            ios_contents_json({{QStringLiteral("AppIcon.png"), kCatalogSide, 0, {}},
                               {QStringLiteral("AppIcon-dark.png"), kCatalogSide, 0, QStringLiteral("dark")},
                               {QStringLiteral("AppIcon-tinted.png"), kCatalogSide, 0, QStringLiteral("tinted")}}));
        needs_plate_ << QStringLiteral("ios's 1024");
        needs_dark_ << QStringLiteral("ios's dark icon");
        tinted_ = true;
    }

    ExportImage macos_image(int side) const {
        return request_.macos_inset ? ExportImage{side, inset_art(side), false} : plain(side);
    }

    void plan_macos() {
        std::vector<ExportImage> images;
        for (int side : icns_sides()) images.push_back(macos_image(side));
        add(ExportTarget::MacOS, ExportContent::Icns, request_.name + QStringLiteral(".icns"), std::move(images));
        if (request_.iconset) {
            const QString folder = request_.name + QStringLiteral(".iconset/");
            for (const IconsetEntry& entry : kIconsetEntries)
                add(ExportTarget::MacOS, ExportContent::Png, folder + QLatin1String(entry.file),
                    {macos_image(entry.side)});
        }
        if (request_.single_file) return;
        // The asset catalog of a macOS app: each point size at 1x and 2x.
        std::vector<CatalogImage> catalog;
        for (int points : kMacCatalogPoints)
            for (int scale : {1, 2}) {
                const QString file = scale == 1 ? QStringLiteral("icon_%1x%1.png").arg(points)
                                                : QStringLiteral("icon_%1x%1@2x.png").arg(points);
                add(ExportTarget::MacOS, ExportContent::Png, QStringLiteral("AppIcon.appiconset/") + file,
                    {macos_image(points * scale)});
                catalog.push_back({file, points, scale, {}});
            }
        add(ExportTarget::MacOS, ExportContent::Text, QStringLiteral("AppIcon.appiconset/Contents.json"), {},
            mac_contents_json(catalog));
        plan_icon_composer();
    }

    // NAME.icon/: the plate as the fill (its colour; the background colour without one), the
    // other layers as Assets/, each shown in the appearances it shows in.
    void plan_icon_composer() {
        const QString folder = request_.name + QStringLiteral(".icon/");
        const auto colour_of = [](Rgba c) { return QColor(c.r, c.g, c.b, c.a); };
        std::optional<QColor> fill, dark_fill;
        if (const std::optional<Rgba> plate = plate_colour(stack_, Appearance::Default)) {
            fill = colour_of(*plate);
            if (const std::optional<Rgba> dark = plate_colour(stack_, Appearance::Dark)) dark_fill = colour_of(*dark);
        } else if (!has_plate(stack_, Appearance::Default)) {
            fill = request_.background;
            needs_plate_ << QStringLiteral("macos's Icon Composer fill");
        }
        std::vector<ComposerLayer> layers;
        int number = 0;
        for (const Layer* layer : composer_layers(stack_)) {
            ++number;
            ComposerLayer made{layer->name,
                               {},
                               layer->opacity,
                               layer->shows_in(Appearance::Default),
                               layer->shows_in(Appearance::Dark)};
            const bool svg = layer->kind == LayerKind::Vector || (plain_ && !source_.vector.isEmpty());
            made.image = QStringLiteral("layer-%1.%2").arg(number).arg(svg ? "svg" : "png");
            if (svg) {
                add(ExportTarget::MacOS, ExportContent::LayerSvg, folder + QStringLiteral("Assets/") + made.image);
                plan_.files.back().layer = plain_ ? 0 : layer->id;
            } else {
                ExportImage image = view(ExportView::Layer, kCatalogSide);
                image.layer = plain_ ? 0 : layer->id;
                add(ExportTarget::MacOS, ExportContent::Png, folder + QStringLiteral("Assets/") + made.image, {image});
            }
            layers.insert(layers.begin(), made);  // icon.json lists the front first
        }
        add(ExportTarget::MacOS, ExportContent::Text, folder + QStringLiteral("icon.json"), {},
            icon_composer_json(fill, dark_fill, layers));
        needs_dark_ << QStringLiteral("macos's Icon Composer bundle");
    }

    // Whether the web's icon.svg is written: from the document's SVG, or from its layers when
    // they are all vector; a Dark appearance of raster art is said to be left out.
    bool web_svg() {
        if (plain_) return !source_.vector.isEmpty();
        if (is_vector_stack(stack_)) return true;
        if (has_dark(stack_))
            plan_.notes.push_back(QStringLiteral(
                "web: icon.svg is left out: the document's art is raster, and its Dark appearance is not an SVG "
                "favicon's to carry; browsers show favicon.ico."));
        return false;
    }

    void plan_web() {
        std::vector<ExportImage> favicon;
        for (int side : kFaviconSizes) favicon.push_back(plain(side));
        add(ExportTarget::Web, ExportContent::Ico, QStringLiteral("favicon.ico"), std::move(favicon));
        if (web_svg()) {
            add(ExportTarget::Web, ExportContent::Svg, QStringLiteral("icon.svg"));
            needs_dark_ << QStringLiteral("web's icon.svg");
        }
        add(ExportTarget::Web, ExportContent::Png, QStringLiteral("apple-touch-icon.png"),
            {{kAppleTouchSide, kAppleTouchSide, true}});
        add(ExportTarget::Web, ExportContent::Png, QStringLiteral("icon-192.png"), {plain(192)});
        add(ExportTarget::Web, ExportContent::Png, QStringLiteral("icon-512.png"), {plain(512)});
        // The maskable icon: the plate full-bleed, the art inside the safe circle.
        ExportImage maskable = plated(kMaskableSide, maskable_art_side(largest_art(), kMaskableSide));
        maskable.on_background = true;
        add(ExportTarget::Web, ExportContent::Png, QStringLiteral("icon-maskable-512.png"), {maskable});
        add(ExportTarget::Web, ExportContent::Png, QStringLiteral("icon-monochrome-512.png"),
            {view(ExportView::Mono, kMonochromeSide)});
        add(ExportTarget::Web, ExportContent::Manifest, QStringLiteral("site.webmanifest"));
        add(ExportTarget::Web, ExportContent::Html, QStringLiteral("favicon.html"));
        needs_mono_ << QStringLiteral("web's monochrome icon");
    }

    // The scalable icon: the document's SVG, or its layers' when they are all vector.
    bool scalable() const { return plain_ ? !source_.vector.isEmpty() : is_vector_stack(stack_); }

    void add_symbolic(ExportTarget target) {
        add(target, ExportContent::Symbolic, QStringLiteral("hicolor/symbolic/apps/%1-symbolic.svg").arg(request_.name),
            {view(ExportView::Mono, kSymbolicSide)});
        say_application_id_ = true;
    }

    void plan_linux() {
        for (int side : kHicolorSizes)
            add(ExportTarget::Linux, ExportContent::Png,
                QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(side).arg(request_.name), {plain(side)});
        if (scalable())
            add(ExportTarget::Linux, ExportContent::Svg,
                QStringLiteral("hicolor/scalable/apps/%1.svg").arg(request_.name));
        add_symbolic(ExportTarget::Linux);
        needs_mono_ << QStringLiteral("linux's symbolic icon");
    }

    void plan_tray() {
        // macOS's menu bar: template images, black where the Mono silhouette is.
        for (int points : kMenuBarPoints) {
            const QString folder = QStringLiteral("menu-bar-%1pt/").arg(points);
            for (int scale : {1, 2}) {
                ExportImage image = view(ExportView::Mono, points * scale);
                image.black = true;
                add(ExportTarget::Tray, ExportContent::Png,
                    folder + request_.name +
                        (scale == 1 ? QStringLiteral("Template.png") : QStringLiteral("Template@2x.png")),
                    {image});
            }
        }
        std::vector<ExportImage> icon;
        for (int side : kTraySizes)
            icon.push_back(request_.tray_from_mono ? view(ExportView::Mono, side) : plain(side));
        add(ExportTarget::Tray, ExportContent::Ico, request_.name + QStringLiteral("-tray.ico"), std::move(icon));
        add_symbolic(ExportTarget::Tray);
        needs_mono_ << (request_.tray_from_mono
                            ? QStringLiteral("tray's templates, notification-area icon and symbolic icon")
                            : QStringLiteral("tray's templates and symbolic icon"));
    }

    void plan_png() {
        std::vector<int> sides;
        if (request_.png_frame)
            sides.push_back(*request_.png_frame);
        else if (request_.single_file)
            sides.push_back(source_.frames.begin()->first);
        else
            for (const auto& [side, frame] : source_.frames) sides.push_back(side);
        for (int side : sides)
            add(ExportTarget::Png, ExportContent::Png, QStringLiteral("%1-%2.png").arg(request_.name).arg(side),
                {plain(side)});
    }

    // ---- What is said ----

    void say_what_is_derived() {
        if (!needs_plate_.isEmpty() && !has_plate(stack_, request_.appearance))
            plan_.notes.push_back(QStringLiteral("The document has no plate: %1 lie on the background colour %2.")
                                      .arg(words(needs_plate_), request_.background.name(QColor::HexRgb)));
        if (!needs_dark_.isEmpty() && !has_dark(stack_))
            plan_.notes.push_back(
                QStringLiteral("The document has no Dark appearance: %1 show its Default.").arg(words(needs_dark_)));
        if (!needs_mono_.isEmpty() && mono_is_derived(stack_))
            plan_.notes.push_back(QStringLiteral("Mono is derived from the art (every pixel of alpha %1 or more, "
                                                 "specks and pinholes cleaned): %2.")
                                      .arg(stack_.settings().mono_threshold)
                                      .arg(words(needs_mono_)));
        if (tinted_) plan_.notes.push_back(QStringLiteral("ios's tinted icon is derived from the art: its grey."));
        if (say_application_id_ && !request_.single_file && !is_application_id(request_.name))
            plan_.notes.push_back(
                QStringLiteral("“%1” is not an application id (reverse DNS, such as org.example.App): AppStream and "
                               "Flathub look an application's icons up by its id.")
                    .arg(request_.name));
    }

    const ExportSource& source_;
    const ExportRequest& request_;
    const LayerStack stack_;
    const bool plain_;
    QImage largest_art_;
    ExportPlan plan_;
    std::set<ExportTarget> used_;
    QStringList needs_plate_, needs_dark_, needs_mono_;
    bool tinted_ = false;
    bool say_application_id_ = false;
};

}  // namespace

QString export_target_name(ExportTarget target) {
    for (const ExportTargetInfo& info : EXPORT_TARGETS)
        if (info.target == target) return QString::fromLatin1(info.name);
    return {};
}

QString export_target_label(ExportTarget target) {
    for (const ExportTargetInfo& info : EXPORT_TARGETS)
        if (info.target == target) return QCoreApplication::translate("glimmer::ExportTarget", info.label);
    return {};
}

std::optional<ExportTarget> export_target_from_name(const QString& name) {
    for (const ExportTargetInfo& info : EXPORT_TARGETS)
        if (QLatin1String(info.name) == name) return info.target;
    return std::nullopt;
}

QString target_folder(const ExportRequest& request, ExportTarget target) {
    return request.targets.size() > 1 ? export_target_name(target) + QLatin1Char('/') : QString();
}

QString colliding_paths(const std::vector<ExportFile>& files) {
    // A file system that ignores case (or folds it the Unicode way) takes these for one name.
    const auto folded = [](const QString& path) {
        return path.normalized(QString::NormalizationForm_C).toCaseFolded();
    };
    std::map<QString, const QString*> paths;
    for (const ExportFile& file : files) {
        const auto [at, added] = paths.emplace(folded(file.path), &file.path);
        if (!added)
            return QStringLiteral("Two files of the export would have one path: “%1” and “%2”.")
                .arg(*at->second, file.path);
    }
    for (const ExportFile& file : files) {
        for (qsizetype slash = file.path.indexOf(QLatin1Char('/')); slash > 0;
             slash = file.path.indexOf(QLatin1Char('/'), slash + 1)) {
            if (const auto found = paths.find(folded(file.path.left(slash))); found != paths.end())
                return QStringLiteral("The export would write the file “%1” where “%2” needs a folder.")
                    .arg(*found->second, file.path);
        }
    }
    return {};
}

std::vector<int> ExportPlan::enlarged() const {
    std::vector<int> sides;
    for (auto it = art.rbegin(); it != art.rend(); ++it)
        if (it->second == SizeOrigin::Enlarged) sides.push_back(it->first);
    return sides;
}

std::vector<int> planned_sides(const ExportRequest& request) {
    // The plan of a stand-in document: the sides do not depend on the art, but for the art
    // inside a safe zone, whose side depends on its shape (and is made from a larger side).
    ExportSource stand_in;
    stand_in.frames[1] = blank_frame(1);
    ExportRequest asked = request;
    asked.single_file = false;
    asked.name = QStringLiteral("icon");
    asked.png_frame.reset();
    std::set<int, std::greater<int>> sides;
    for (const ExportFile& file : plan_export(stand_in, asked).files)
        for (const ExportImage& image : file.images)
            if (image.view != ExportView::Nothing && image.art == image.side &&
                image.art <= int(svg_protocol::kMaxSide))
                sides.insert(image.art);
    sides.erase(1);
    return {sides.begin(), sides.end()};
}

ExportPlan plan_export(const ExportSource& source, const ExportRequest& request) {
    return Planner(source, request).plan();
}

}  // namespace glimmer
