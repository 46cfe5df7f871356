// The folder checker's rules: what each platform does with the files of its set.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform_check/application_id.h"
#include "platform_check/check_context.h"

namespace glimmer::folder_check {

namespace {

// The limit is inclusive: a file of exactly 1048576 bytes is still parsed and one byte more is
// not. It keeps the Qt parsers, which build or walk what they are given, from working on a huge
// file that is no real description.
constexpr qsizetype kMaxDescriptionBytes = 1024 * 1024;  // a Contents.json, a manifest, an XML file

// A description file's JSON object; nothing (and a finding) when it is not one.
std::optional<QJsonObject> read_json(Context& context, const QString& path) {
    // The size is tested before parsing. When no bytes come back, this function adds no finding of
    // its own and only passes the emptiness on, so callers need no more than a plain return.
    const std::optional<QByteArray> data = context.read(path);
    if (!data) return std::nullopt;
    if (data->size() > kMaxDescriptionBytes) {
        context.error(path, QStringLiteral("holds more than 1 MB: it is not read"));
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &parse);
    // A top-level array parses without an error, so the parse result alone is not enough:
    // isObject() turns it away too, and callers may look up keys at once.
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        context.error(path, QStringLiteral("is no JSON object (%1 at byte %2): its platform's tools refuse it")
                                .arg(parse.errorString())
                                .arg(parse.offset));
        return std::nullopt;
    }
    return document.object();
}

// "1024x1024" -> (1024, 1024); "83.5x83.5" keeps its half.
std::optional<std::pair<double, double>> parse_size(const QString& text) {
    // Anchored at both ends and without sign or exponent, so "any", "-16x16" and "16x16x2" give
    // nothing. The half matters for the iPad's 83.5 points: at 2x they make 167 pixels, which
    // whole numbers would miss.
    static const QRegularExpression size(QStringLiteral("^(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)$"));
    const QRegularExpressionMatch m = size.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return std::pair{m.captured(1).toDouble(), m.captured(2).toDouble()};
}

// The first transparent pixel, as "(x, y)"; empty when there is none.
QString first_transparent(const QImage& image) {
    // Rows are searched from the top and each from the left, so the place reported is the same on
    // every run. The picture must hold four bytes a pixel with alpha as the last one. An alpha of
    // 254 already counts as transparent, and a null image has no rows and gives the empty string.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[4 * x + 3] < 255) return QStringLiteral("%1, %2").arg(x).arg(y);
    }
    return {};
}

QString dimensions(int width, int height) {
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

// A PNG of `width` × `height`, else a finding naming what belongs there and who refuses it.
std::optional<QByteArray> png_of_size(Context& context, const QString& path, int width, int height,
                                      const QString& who) {
    // The bytes are returned only when the size fits, so a caller that goes on to decode them
    // needs no second read and knows the dimensions. An empty result can mean unread bytes, no
    // usable PNG facts or the wrong size; callers treat the three alike and stop with that file.
    const std::optional<QByteArray> data = context.read(path);
    if (!data) return std::nullopt;
    const std::optional<PngFacts> facts = context.png_facts(path, *data);
    if (!facts) return std::nullopt;
    if (facts->width != width || facts->height != height) {
        context.error(path, QStringLiteral("is %1 where %2 belongs: %3")
                                .arg(dimensions(facts->width, facts->height), dimensions(width, height), who));
        return std::nullopt;
    }
    return data;
}

}  // namespace

// ---- Apple ----------------------------------------------------------------------------------------

void check_asset_catalog(Context& context, const QString& folder) {
    const QString contents = joined(folder, QStringLiteral("Contents.json"));
    if (!context.find(contents)) {
        context.error(folder, QStringLiteral("has no Contents.json: Xcode takes no icon from it"));
        return;
    }
    const std::optional<QJsonObject> json = read_json(context, contents);
    if (!json) return;
    const QJsonArray images = json->value(QStringLiteral("images")).toArray();
    // Collects the file names that the entries use. The last loop compares the folder with it to
    // find files that no entry mentions.
    std::set<QString> named;
    // Entries may come in any order, so the loop only gathers what is there and the verdicts on
    // missing icons wait until it has ended.
    bool ios = false, ios_1024 = false, dark = false, tinted = false, mac = false;
    std::set<QString> mac_slots;
    for (const QJsonValue& value : images) {
        const QJsonObject image = value.toObject();
        const QString idiom = image.value(QStringLiteral("idiom")).toString();
        const QString platform = image.value(QStringLiteral("platform")).toString();
        const QString file = image.value(QStringLiteral("filename")).toString();
        const std::optional<std::pair<double, double>> size =
            parse_size(image.value(QStringLiteral("size")).toString());
        // The last character is cut off, so "3x" becomes 3. A missing scale counts as "1x", and
        // text that does not parse gives 0, which max() raises to 1, so the expected size cannot
        // fall to nothing.
        const QString scale_text = image.value(QStringLiteral("scale")).toString(QStringLiteral("1x"));
        const int scale = std::max(1, scale_text.left(scale_text.size() - 1).toInt());
        // Stays empty for the default icon, which is how the tests below tell it from the dark and
        // tinted ones. If an entry lists several appearances, the last one wins.
        QString appearance;
        for (const QJsonValue& a : image.value(QStringLiteral("appearances")).toArray())
            appearance = a.toObject().value(QStringLiteral("value")).toString();
        // Newer catalogs mark iOS with the platform field, older ones with the idiom, so either is
        // enough.
        const bool for_ios = platform == QLatin1String("ios") || idiom == QLatin1String("iphone") ||
                             idiom == QLatin1String("ipad") || idiom == QLatin1String("ios-marketing");
        // Set before the entry's size and file are looked at: a catalog whose iOS slots are all
        // empty is still an iOS set and gets the error for its missing 1024x1024 icon.
        ios = ios || for_ios;
        mac = mac || idiom == QLatin1String("mac");
        if (!size) continue;
        // A slot is keyed by points and scale, such as "16x16@2x", the same text that the search
        // for missing slots builds below. It counts as filled as soon as a file is named, so a
        // named file that is absent gives its own error and not a second finding for the slot.
        if (idiom == QLatin1String("mac") && !file.isEmpty())
            mac_slots.insert(QStringLiteral("%1x%2@%3x").arg(size->first).arg(size->second).arg(scale));
        // An entry without a file is an unfilled slot, which is legal in a catalog. It is not
        // reported here; the checks after the loop say which missing icons matter.
        if (file.isEmpty()) continue;
        const QString path = joined(folder, file);
        named.insert(file);
        if (!context.find(path)) {
            context.error(contents,
                          QStringLiteral("names %1, which the folder lacks: Xcode stops with an error").arg(file));
            continue;
        }
        // Points times scale gives pixels: 60x60 at 3x must be 180x180, and 83.5x83.5 at 2x must
        // be 167x167. Rounding guards against a product that lands just below the whole number,
        // which a plain cast would cut down by one.
        const int width = int(std::lround(size->first * scale)), height = int(std::lround(size->second * scale));
        const std::optional<QByteArray> data =
            png_of_size(context, path, width, height, QStringLiteral("Xcode warns and leaves the icon out"));
        // Judged by the pixels that the entry declares, not by its text, so 512x512 at 2x
        // qualifies as well as 1024x1024 at 1x.
        const bool the_1024 = for_ios && width == 1024 && height == 1024;
        // Only the default appearance is decoded and searched for transparency; the dark and
        // tinted ones are checked for size alone. The icon counts as present even when its picture
        // has the wrong size, because png_of_size has then reported it and a second finding would
        // mislead.
        if (the_1024 && appearance.isEmpty()) {
            ios_1024 = true;
            if (data) {
                const QImage picture = context.decode(path, *data);
                const QString transparent = picture.isNull() ? QString() : first_transparent(picture);
                if (!transparent.isEmpty())
                    context.error(path,
                                  QStringLiteral("has transparent pixels (the first at %1): iOS shows them black, "
                                                 "and the App Store refuses an icon with an alpha channel")
                                      .arg(transparent));
            }
        }
        if (the_1024 && appearance == QLatin1String("dark")) dark = true;
        if (the_1024 && appearance == QLatin1String("tinted")) tinted = true;
    }
    // The two warnings on appearances need the 1024x1024 icon to exist. A set without it gets this
    // one error instead of three findings with the same cause.
    if (ios && !ios_1024)
        context.error(folder, QStringLiteral("has no 1024x1024 icon: the App Store requires one, and iOS makes every "
                                             "size from it"));
    if (ios && ios_1024 && !dark)
        context.warning(folder,
                        QStringLiteral("has no dark appearance: iOS 18 and later make one of the default icon"));
    if (ios && ios_1024 && !tinted)
        context.warning(folder,
                        QStringLiteral("has no tinted appearance: iOS 18 and later make one of the default icon"));
    // A Mac set has ten slots, five point sizes at two scales each. The missing ones are gathered
    // into one warning, such as "512x512@2x", rather than reported one by one.
    if (mac) {
        QStringList missing;
        for (int points : {16, 32, 128, 256, 512})
            for (int scale : {1, 2})
                if (!mac_slots.count(QStringLiteral("%1x%1@%2x").arg(points).arg(scale)))
                    missing << QStringLiteral("%1x%1@%2x").arg(points).arg(scale);
        if (!missing.isEmpty())
            context.warning(
                folder,
                QStringLiteral("has no %1: macOS scales another size for it").arg(missing.join(QStringLiteral(", "))));
    }
    // Contents.json is left out because it does not name itself. Files named but absent were
    // reported above; this is the opposite case, files present but not named.
    for (const Entry* child : context.children(folder)) {
        const QString name = base_name(child->path);
        if (!child->folder && name != QLatin1String("Contents.json") && !named.count(name))
            context.warning(child->path, QStringLiteral("is not named in Contents.json: Xcode leaves it out"));
    }
}

void check_iconset(Context& context, const QString& folder) {
    // The names iconutil reads, and their sides.
    static const std::pair<const char*, int> kNames[] = {{"icon_16x16.png", 16},    {"icon_16x16@2x.png", 32},
                                                         {"icon_32x32.png", 32},    {"icon_32x32@2x.png", 64},
                                                         {"icon_128x128.png", 128}, {"icon_128x128@2x.png", 256},
                                                         {"icon_256x256.png", 256}, {"icon_256x256@2x.png", 512},
                                                         {"icon_512x512.png", 512}, {"icon_512x512@2x.png", 1024}};
    // Filled while the table is walked and used again at the end, so the list of accepted names
    // exists only once. A name added to the table is thereby both checked and no longer reported
    // as a stray.
    std::set<QString> known;
    QStringList missing;
    for (const auto& [name, side] : kNames) {
        known.insert(QLatin1String(name));
        const QString path = joined(folder, QLatin1String(name));
        if (!context.find(path)) {
            missing << QLatin1String(name);
            continue;
        }
        // The returned bytes are dropped on purpose: for an iconset only the finding about the
        // size is wanted, and no pixels are decoded.
        png_of_size(context, path, side, side, QStringLiteral("iconutil refuses the set"));
    }
    if (!missing.isEmpty())
        context.warning(folder, QStringLiteral("lacks %1: the .icns that iconutil makes has no such size")
                                    .arg(missing.join(QStringLiteral(", "))));
    for (const Entry* child : context.children(folder))
        if (!child->folder && !known.count(base_name(child->path)))
            context.warning(child->path, QStringLiteral("is no name iconutil reads: it is left out of the .icns"));
}

// Leaves the parsing to read_icon_composer and puts its reason in front of the finding's text, so
// that reason must read as the start of a sentence. What is checked here is how the description
// and the bundle's files fit together.
void check_icon_composer(Context& context, const QString& folder) {
    const QString path = joined(folder, QStringLiteral("icon.json"));
    const std::optional<QByteArray> data = context.read(path);
    if (!data) return;
    ComposerIcon icon;
    QString why;
    if (!read_icon_composer(*data, &icon, &why)) {
        context.error(path, why + QStringLiteral(": Xcode takes no icon from the bundle"));
        return;
    }
    // Only a warning, since an icon made of a fill alone can still be drawn. The loop below then
    // has nothing to do.
    if (icon.layers.empty()) context.warning(path, QStringLiteral("has no layers: the icon shows its fill alone"));
    for (const ComposerIcon::Layer& layer : icon.layers) {
        // A layer without an image refers to no file, so there is nothing to look up. Hidden
        // layers are not exempt: their assets must exist as well.
        if (layer.image.isEmpty()) continue;
        const QString asset = joined(folder, QStringLiteral("Assets/") + layer.image);
        if (!context.find(asset))
            context.error(
                path,
                QStringLiteral("names the asset %1, which Assets/ lacks: Xcode stops with an error").arg(layer.image));
    }
}

// ---- Android --------------------------------------------------------------------------------------

namespace {

// An Android density folder's pixels per 100 dp; 0 for another folder.
int density_percent(const QString& folder) {
    // Percentages keep the arithmetic in whole numbers although ldpi is three quarters of mdpi:
    // 108 dp give 108 * 75 / 100 = 81 pixels there and 108 * 300 / 100 = 324 at xxhdpi, with no
    // remainder.
    static const std::map<QString, int> kDensities{{QStringLiteral("ldpi"), 75},    {QStringLiteral("mdpi"), 100},
                                                   {QStringLiteral("hdpi"), 150},   {QStringLiteral("xhdpi"), 200},
                                                   {QStringLiteral("xxhdpi"), 300}, {QStringLiteral("xxxhdpi"), 400}};
    // Takes the part after the first dash: "mipmap-xxhdpi" gives "xxhdpi" and so 300.
    // "mipmap-anydpi-v26" gives "anydpi" and a plain "drawable" nothing; both end as 0, which
    // callers take to mean that no pixel size can be expected.
    const QString qualifier = folder.section(QLatin1Char('-'), 1, 1);
    const auto found = kDensities.find(qualifier);
    return found == kDensities.end() ? 0 : found->second;
}

// The drawables an adaptive icon names, by its elements: background, foreground, monochrome.
std::map<QString, QString> adaptive_layers(Context& context, const QString& path, bool* ok) {
    // The flag behind `ok` starts false and turns true only on the last path out, so each early
    // return counts as a failure. The map may already be partly filled then, and the caller must
    // test the flag before using it.
    std::map<QString, QString> layers;
    *ok = false;
    const std::optional<QByteArray> data = context.read(path);
    if (!data) return layers;
    if (data->size() > kMaxDescriptionBytes) {
        context.error(path, QStringLiteral("holds more than 1 MB: it is not read"));
        return layers;
    }
    QXmlStreamReader xml(*data);
    bool root = true, adaptive = false;
    int elements = 0;
    // The counter goes up for every token read, end tags and white space included, not just for
    // elements. It bounds the work on a long file; a real adaptive icon needs a few dozen.
    while (!xml.atEnd() && !xml.hasError() && ++elements < 10000) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = xml.name().toString();
        // The first start element is the root, and its name alone decides whether this is an
        // adaptive icon. It is never taken for a layer.
        if (root) {
            adaptive = name == QLatin1String("adaptive-icon");
            root = false;
            continue;
        }
        // The attribute is looked up by its namespace, so the prefix that the file chose for it
        // does not matter. An element without the attribute, such as one with its drawable nested
        // inside, gives an empty string and is still recorded, so the layer counts as present.
        const QString drawable =
            xml.attributes()
                .value(QStringLiteral("http://schemas.android.com/apk/res/android"), QStringLiteral("drawable"))
                .toString();
        if (name == QLatin1String("background") || name == QLatin1String("foreground") ||
            name == QLatin1String("monochrome"))
            layers[name] = drawable;
    }
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        context.error(path, QStringLiteral("is no well-formed XML (%1, line %2): aapt refuses it")
                                .arg(xml.errorString())
                                .arg(xml.lineNumber()));
        return layers;
    }
    // A file without a single element ends here too, because nothing ever set the flag.
    if (!adaptive) {
        context.error(path, QStringLiteral("is no <adaptive-icon>: launchers show no adaptive icon"));
        return layers;
    }
    *ok = true;
    return layers;
}

}  // namespace

// Works in three steps that depend on their order: index the files under mipmap and drawable
// folders by resource name, resolve the names in the adaptive icons against that index, then
// measure the layers and legacy icons found. The index must be complete before the first lookup,
// or a layer in a folder walked later would be reported as missing.
void check_android_res(Context& context, const QString& folder) {
    // The drawables of every density: resource name -> the files of it.
    std::map<QString, std::vector<QString>> drawables;
    std::vector<QString> adaptive_files;
    for (const Entry* sub : context.children(folder)) {
        if (!sub->folder) continue;
        const QString sub_name = base_name(sub->path);
        // Other resource folders, such as values or layout, hold no icon pictures. They stay out
        // of the index, which is why references to colours need the exception further down.
        if (!sub_name.startsWith(QLatin1String("mipmap")) && !sub_name.startsWith(QLatin1String("drawable"))) continue;
        for (const Entry* file : context.children(sub->path)) {
            if (file->folder) continue;
            const QString name = base_name(file->path);
            // Qualifier and extension are dropped, so "mipmap-xxhdpi/ic_launcher_foreground.png"
            // is filed as "mipmap/ic_launcher_foreground", the form in which XML refers to it. The
            // files of all densities meet under that one key.
            const QString resource =
                sub_name.section(QLatin1Char('-'), 0, 0) + QLatin1Char('/') + name.section(QLatin1Char('.'), 0, 0);
            drawables[resource].push_back(file->path);
            if (sub_name.contains(QLatin1String("anydpi")) && name.endsWith(QLatin1String(".xml")))
                adaptive_files.push_back(file->path);
        }
    }
    // The check goes on after this error: the loops over adaptive files and layers find nothing to
    // do, but the legacy icons and the store icon are still looked at.
    if (adaptive_files.empty()) {
        context.error(folder, QStringLiteral("has no adaptive icon (mipmap-anydpi-v26/ic_launcher.xml): Android 8 and "
                                             "later shrink the legacy icon onto a white plate"));
    }
    // Sets, because ic_launcher.xml and ic_launcher_round.xml usually name the same drawables.
    // Each resource is then measured once for its role, however many files refer to it.
    std::set<QString> foregrounds, monochromes;
    for (const QString& path : adaptive_files) {
        bool ok = false;
        const std::map<QString, QString> layers = adaptive_layers(context, path, &ok);
        if (!ok) continue;
        for (const char* needed : {"background", "foreground"})
            if (!layers.count(QLatin1String(needed)))
                context.error(path, QStringLiteral("has no <%1>: aapt refuses the adaptive icon").arg(needed));
        if (!layers.count(QStringLiteral("monochrome")))
            context.error(path, QStringLiteral("has no <monochrome> layer: Android 13's themed icons leave the app "
                                               "out or show it wrong"));
        for (const auto& [element, drawable] : layers) {
            // "@mipmap/ic_launcher_foreground" -> "mipmap/ic_launcher_foreground"
            if (!drawable.startsWith(QLatin1Char('@'))) continue;
            const QString resource = drawable.mid(1);
            // Colours are defined in XML under values folders, which the index does not cover, so
            // looking one up would report a background that is perfectly valid.
            if (resource.startsWith(QLatin1String("color/"))) continue;
            if (!drawables.count(resource)) {
                context.error(path,
                              QStringLiteral("names %1, which no density folder holds: aapt refuses it").arg(drawable));
                continue;
            }
            // The background must exist but is not collected for measuring: it is meant to reach
            // the edges, so the rule of the safe circle does not fit it.
            if (element == QLatin1String("foreground")) foregrounds.insert(resource);
            if (element == QLatin1String("monochrome")) monochromes.insert(resource);
        }
    }
    // The layers: 108 dp at their density, what matters inside the 66 dp circle.
    const auto check_layer = [&](const QString& path, bool safe_zone) {
        // The density comes from the folder that directly holds the file, for instance
        // "mipmap-xhdpi". Vector drawables and folders without a known density are skipped, as
        // they have no pixel size to compare.
        const int percent = density_percent(parent_of(path).section(QLatin1Char('/'), -1));
        if (percent == 0 || !path.endsWith(QLatin1String(".png"))) return;
        const int side = 108 * percent / 100;
        const std::optional<QByteArray> data =
            png_of_size(context, path, side, side, QStringLiteral("launchers scale it, blurred"));
        if (!data || !safe_zone) return;
        const QImage picture = context.decode(path, *data);
        if (picture.isNull()) return;
        // What matters: pixels of alpha 32 and more (a Lanczos edge's faint fringe aside).
        const double reach = art_reach(picture, 32) * 108;
        // The safe circle is 66 dp across, so art may reach 33 dp from the centre. One pixel of
        // slack, 108 / side in dp, allows for rounding at the rim: at xxxhdpi with 432 pixels the
        // limit is 33.25 dp, at mdpi with 108 pixels it is 34 dp.
        if (reach > 33.0 + 108.0 / side)
            context.error(path,
                          QStringLiteral("has art %1 dp from the centre, outside the safe zone's 33 dp: launchers "
                                         "that mask the icon as a circle cut it off")
                              .arg(reach, 0, 'f', 1));
    };
    for (const QString& resource : foregrounds)
        for (const QString& path : drawables[resource]) check_layer(path, true);
    for (const QString& resource : monochromes)
        for (const QString& path : drawables[resource]) check_layer(path, true);
    // The legacy launcher icons: 48 dp at their density.
    for (const char* name : {"mipmap/ic_launcher", "mipmap/ic_launcher_round"}) {
        // For a name that the index lacks, the map's [] adds an empty list and the loop does
        // nothing, so absent legacy icons are not reported here. Those present are 48 dp wide: 72
        // pixels at hdpi, 192 at xxxhdpi.
        for (const QString& path : drawables[QLatin1String(name)]) {
            const int percent = density_percent(parent_of(path).section(QLatin1Char('/'), -1));
            if (percent == 0 || !path.endsWith(QLatin1String(".png"))) continue;
            const int side = 48 * percent / 100;
            png_of_size(context, path, side, side, QStringLiteral("launchers before Android 8 scale it, blurred"));
        }
    }
    // The Play Store's icon, beside res/.
    const QString beside = parent_of(folder);
    // Looks one level above the resource folder, since a store icon is no app resource and would
    // not belong inside it. Names are compared in lower case.
    for (const Entry* sibling : context.children(beside)) {
        const QString name = base_name(sibling->path).toLower();
        if (!sibling->folder && name.startsWith(QLatin1String("play-store")) && name.endsWith(QLatin1String(".png")))
            check_play_icon(context, sibling->path);
    }
}

// ---- Microsoft Store ------------------------------------------------------------------------------

void check_msix_assets(Context& context, const QString& folder) {
    // The base size of the logos the manifest names, for their scales.
    static const std::map<QString, std::pair<int, int>> kBases{
        {QStringLiteral("square44x44logo"), {44, 44}},     {QStringLiteral("applist"), {44, 44}},
        {QStringLiteral("square71x71logo"), {71, 71}},     {QStringLiteral("smalltile"), {71, 71}},
        {QStringLiteral("square150x150logo"), {150, 150}}, {QStringLiteral("medtile"), {150, 150}},
        {QStringLiteral("wide310x150logo"), {310, 150}},   {QStringLiteral("widetile"), {310, 150}},
        {QStringLiteral("square310x310logo"), {310, 310}}, {QStringLiteral("largetile"), {310, 310}},
        {QStringLiteral("storelogo"), {50, 50}},           {QStringLiteral("splashscreen"), {620, 300}},
        {QStringLiteral("lockscreenlogo"), {24, 24}},      {QStringLiteral("badgelogo"), {24, 24}}};
    // Group 1 is the base, 3 the target size, 5 the scale and 6 the remaining qualifiers.
    // "AppList.targetsize-24_altform-unplated.png" gives "AppList", "24" and "_altform-unplated";
    // "Square44x44Logo.scale-200.png" fills group 5 with "200" and leaves 3 and 6 empty. A new
    // group must not shift these numbers, because the code below uses them.
    static const QRegularExpression qualified(
        QStringLiteral("^(.+?)\\.(?:(targetsize-(\\d+))|(scale-(\\d+)))((?:_[a-z0-9-]+)*)\\.png$"),
        QRegularExpression::CaseInsensitiveOption);
    // base -> target size -> the forms it has ("" plated, "altform-unplated", ...)
    std::map<QString, std::map<int, std::set<QString>>> targets;
    // Keys are in lower case because Windows file names ignore case. This keeps a spelling
    // actually found in the folder for the findings.
    std::map<QString, QString> shown_base;
    std::set<QString> bases;
    for (const Entry* child : context.children(folder)) {
        if (child->folder) continue;
        const QString name = base_name(child->path);
        const QRegularExpressionMatch m = qualified.match(name);
        // A plain name such as StoreLogo.png has no qualifier and is passed over here; the checks
        // at the end look for the required ones by their exact names.
        if (!m.hasMatch()) continue;
        const QString base = m.captured(1).toLower();
        // Records that the logo is there, whatever its picture turns out to be. A wrong size is
        // reported on the file itself and does not also make the logo count as missing.
        bases.insert(base);
        shown_base[base] = m.captured(1);
        const QString forms = m.captured(6).toLower();
        if (!m.captured(3).isEmpty()) {
            const int side = m.captured(3).toInt();
            // Dropping the leading underscore turns "_altform-unplated" into "altform-unplated"
            // and leaves the plated form as an empty string. Several qualifiers in a row stay one
            // string, so a contrast variant of the unplated form does not pass for the unplated
            // form itself.
            targets[base][side].insert(forms.mid(1));
            png_of_size(context, child->path, side, side, QStringLiteral("Windows scales it, blurred"));
        } else {
            const int percent = m.captured(5).toInt();
            // A base outside the table has no known size at 100 %, so its scaled files cannot be
            // judged and are left alone. A scale of 0, or one too large for an int, is skipped as
            // well.
            const auto found = kBases.find(base);
            if (found == kBases.end() || percent <= 0) continue;
            // Adding 50 before the division rounds to the nearest pixel, halves upwards: 71 at 125
            // % is 88.75 and gives (8875 + 50) / 100 = 89, and 150 at 125 % is 187.5 and gives
            // 188.
            const int width = (found->second.first * percent + 50) / 100,
                      height = (found->second.second * percent + 50) / 100;
            png_of_size(context, child->path, width, height, QStringLiteral("Windows scales it, blurred"));
        }
    }
    // Sizes come out of the map in rising order, so the findings list them as "16, 24, 32". There
    // is one finding for a base, on a pattern such as "AppList.targetsize-*", because the files it
    // is about do not exist.
    for (const auto& [base, sizes] : targets) {
        QStringList unplated, light;
        for (const auto& [side, forms] : sizes) {
            if (!forms.count(QString())) continue;  // only themed forms of that size
            if (!forms.count(QStringLiteral("altform-unplated"))) unplated << QString::number(side);
            if (!forms.count(QStringLiteral("altform-lightunplated"))) light << QString::number(side);
        }
        if (!unplated.isEmpty())
            context.error(joined(folder, shown_base[base] + QStringLiteral(".targetsize-*")),
                          QStringLiteral("has no _altform-unplated form of %1: the taskbar and Start draw a coloured "
                                         "plate behind the icon")
                              .arg(unplated.join(QStringLiteral(", "))));
        if (!light.isEmpty())
            context.warning(joined(folder, shown_base[base] + QStringLiteral(".targetsize-*")),
                            QStringLiteral("has no _altform-lightunplated form of %1: a light taskbar shows the "
                                           "unplated form made for a dark one")
                                .arg(light.join(QStringLiteral(", "))));
    }
    // Either a qualified file of that base, in any case, or the plain StoreLogo.png is enough. The
    // plain one is only looked for, not measured.
    for (const char* required : {"storelogo"})
        if (!bases.count(QLatin1String(required)) && !context.find(joined(folder, QStringLiteral("StoreLogo.png"))))
            context.error(folder, QStringLiteral("has no StoreLogo: the Store does not publish a package without it"));
    // Two names are in use for the medium tile, so both are accepted, along with the plain file
    // without a scale.
    const bool medium = bases.count(QStringLiteral("square150x150logo")) || bases.count(QStringLiteral("medtile")) ||
                        context.find(joined(folder, QStringLiteral("Square150x150Logo.png")));
    if (!medium)
        context.error(folder, QStringLiteral("has no Square150x150Logo: the Store does not publish a package without "
                                             "its medium tile"));
}

// ---- Web ------------------------------------------------------------------------------------------

void check_web_folder(Context& context, const QString& folder, const QString& manifest_path) {
    // Only the checks inside the block depend on the manifest. When it cannot be read or parsed,
    // the touch icons and ICO files of the folder are still checked below.
    const std::optional<QJsonObject> manifest = read_json(context, manifest_path);
    if (manifest) {
        const QString not_installable = QStringLiteral(": browsers do not offer to install the site");
        // A value of another type, such as a number, counts as absent here and for the names
        // below.
        if (!manifest->value(QStringLiteral("start_url")).isString())
            context.error(manifest_path, QStringLiteral("has no start_url") + not_installable);
        if (!manifest->value(QStringLiteral("name")).isString() &&
            !manifest->value(QStringLiteral("short_name")).isString())
            context.error(manifest_path, QStringLiteral("has no name or short_name") + not_installable);
        // A manifest without this field is displayed as "browser", the standard's default, so
        // leaving it out is reported in the same way as writing "browser".
        const QString display = manifest->value(QStringLiteral("display")).toString(QStringLiteral("browser"));
        if (display != QLatin1String("standalone") && display != QLatin1String("fullscreen") &&
            display != QLatin1String("minimal-ui"))
            context.error(manifest_path,
                          QStringLiteral("has display “%1”, not standalone, fullscreen or minimal-ui").arg(display) +
                              not_installable);
        bool any_192 = false, any_512 = false;
        for (const QJsonValue& value : manifest->value(QStringLiteral("icons")).toArray()) {
            const QJsonObject icon = value.toObject();
            QString src = icon.value(QStringLiteral("src")).toString();
            // A missing purpose means "any", and the field may hold several, as in "any maskable".
            // An icon that is only maskable does not count towards the required 192x192 and
            // 512x512 below.
            const QStringList purposes = icon.value(QStringLiteral("purpose"))
                                             .toString(QStringLiteral("any"))
                                             .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The field can list several sizes, "48x48 96x96". The word "any", used for vector
            // icons, does not parse as a size and is dropped; lower case is needed because
            // "192X192" is valid too.
            std::vector<std::pair<int, int>> sizes;
            for (const QString& s :
                 icon.value(QStringLiteral("sizes")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (const auto size = parse_size(s.toLower())) sizes.emplace_back(int(size->first), int(size->second));
            const bool any = purposes.contains(QStringLiteral("any"));
            for (const auto& [w, h] : sizes) {
                // Counted from what the manifest declares, before the file is looked up. An icon
                // hosted on another site therefore satisfies the requirement, and a file that is
                // missing here gives its own error instead of a second one about sizes.
                if (any && w == 192 && h == 192) any_192 = true;
                if (any && w == 512 && h == 512) any_512 = true;
            }
            if (src.contains(QLatin1String("://")) || src.startsWith(QLatin1String("//"))) continue;  // elsewhere
            // Query and fragment are no part of a file name, and a leading slash means the site's
            // root, which is taken to be this folder: "/icons/a.png?v=2" becomes "icons/a.png".
            src = src.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
            while (src.startsWith(QLatin1Char('/'))) src.remove(0, 1);
            // A path that climbs out of the folder cannot be matched with the files walked, so it
            // is passed over without a finding.
            if (src.contains(QLatin1String(".."))) continue;
            const QString path = joined(folder, src);
            if (!context.find(path)) {
                context.error(manifest_path, QStringLiteral("names the icon %1, which the folder lacks").arg(src));
                continue;
            }
            // One picture can be held against one declared size only. Entries with several sizes
            // or none, and formats other than PNG, stop here and are not tested for the maskable
            // safe zone either.
            if (sizes.size() != 1 || !path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) continue;
            const std::optional<QByteArray> data =
                png_of_size(context, path, sizes[0].first, sizes[0].second,
                            QStringLiteral("the manifest says %1, and browsers scale it")
                                .arg(dimensions(sizes[0].first, sizes[0].second)));
            if (!data || !purposes.contains(QStringLiteral("maskable"))) continue;
            // What matters of a maskable icon lies within the centred circle of 40 % of its
            // side: everything that differs from the colour of its corner.
            const QImage picture = context.decode(path, *data);
            if (picture.isNull()) continue;
            // The top left pixel stands for the background colour. What differs from it by more
            // than 32 in at least one of the four channels, alpha included, counts as art, so
            // slight noise or a faint gradient does not.
            const uchar* corner = picture.constScanLine(0);
            double reach = 0;
            const double c = picture.width() / 2.0;
            for (int y = 0; y < picture.height(); ++y) {
                const uchar* row = picture.constScanLine(y);
                for (int x = 0; x < picture.width(); ++x) {
                    int apart = 0;
                    for (int k = 0; k < 4; ++k) apart = std::max(apart, std::abs(row[4 * x + k] - corner[k]));
                    // Half a pixel is added to measure from the pixel's middle. Without it, art
                    // placed evenly would seem to reach further to the left and top than to the
                    // right and bottom.
                    if (apart > 32) reach = std::max(reach, std::hypot(x + 0.5 - c, y + 0.5 - c));
                }
            }
            // Both sides of the comparison are shares of the width, with a pixel and a half of
            // slack for smoothed edges. At 512 pixels art may reach 204.8 + 1.5 = 206.3 pixels
            // from the centre, at 192 pixels 76.8 + 1.5 = 78.3.
            if (reach / picture.width() > 0.4 + 1.5 / picture.width())
                context.error(path,
                              QStringLiteral("has art %1 % of its side from the centre, outside the maskable safe "
                                             "zone's 40 %: platforms that mask it cut it off")
                                  .arg(100 * reach / picture.width(), 0, 'f', 1));
            if (!first_transparent(picture).isEmpty())
                context.warning(path, QStringLiteral("is not opaque: a maskable icon fills its square, and platforms "
                                                     "show the transparent parts in a colour of their own"));
        }
        // Reported once after all icons are seen, since the two sizes may come from different
        // entries. The text names just the size that is lacking, or both.
        if (!any_192 || !any_512)
            context.error(manifest_path, QStringLiteral("has no icon of %1 for any purpose")
                                                 .arg(!any_192 && !any_512 ? QStringLiteral("192x192 and 512x512")
                                                      : !any_192           ? QStringLiteral("192x192")
                                                                           : QStringLiteral("512x512")) +
                                             not_installable);
    }
    for (const Entry* child : context.children(folder)) {
        if (child->folder) continue;
        const QString name = base_name(child->path).toLower();
        // The prefix also catches names with a size or suffix, such as
        // apple-touch-icon-180x180.png. The picture's size is not judged here, only its
        // transparency, because iOS fills clear pixels with black.
        if (name.startsWith(QLatin1String("apple-touch-icon")) && name.endsWith(QLatin1String(".png"))) {
            const std::optional<QByteArray> data = context.read(child->path);
            // The facts are asked for only as a gate: a file that yields none is not decoded.
            if (!data || !context.png_facts(child->path, *data)) continue;
            const QImage picture = context.decode(child->path, *data);
            const QString transparent = picture.isNull() ? QString() : first_transparent(picture);
            if (!transparent.isEmpty())
                context.error(child->path, QStringLiteral("has transparent pixels (the first at %1): iOS shows them "
                                                          "black on the home screen")
                                               .arg(transparent));
        } else if (name.endsWith(QLatin1String(".ico"))) {
            check_icon_file(context, child->path);
        }
    }
}

// ---- Linux ----------------------------------------------------------------------------------------

void check_hicolor(Context& context, const QString& folder) {
    // The application's id, where the folder's tree says it: a metainfo file's <id>, a desktop
    // entry's name.
    QString application_id;
    // Goes through everything walked, not just this theme, because metainfo normally lies in
    // share/metainfo while the theme is in share/icons. The first file that yields an id decides.
    for (const Entry& entry : context.entries()) {
        const QString name = base_name(entry.path);
        if (entry.folder) continue;
        if (name.endsWith(QLatin1String(".metainfo.xml")) || name.endsWith(QLatin1String(".appdata.xml"))) {
            const std::optional<QByteArray> data = context.read(entry.path);
            if (!data || data->size() > kMaxDescriptionBytes) continue;
            QXmlStreamReader xml(*data);
            int elements = 0;
            while (!xml.atEnd() && ++elements < 10000)
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("id")) {
                    application_id = xml.readElementText().trimmed();
                    // Older metainfo files write the id with the desktop file's ending. Its 8
                    // characters are removed, so "org.example.App.desktop" is compared with icons
                    // as "org.example.App".
                    if (application_id.endsWith(QLatin1String(".desktop"))) application_id.chop(8);
                    break;
                }
            if (!application_id.isEmpty()) break;
        }
    }
    static const QRegularExpression sized(QStringLiteral("^(\\d+)x(\\d+)(?:@(\\d+))?$"));
    std::map<QString, std::set<QString>> icons;  // name -> where: "48x48", "scalable", "symbolic"
    // The slash keeps a neighbour such as "hicolor-old" from matching "hicolor". When the checked
    // folder is the theme itself the prefix stays empty and every entry passes.
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    for (const Entry& entry : context.entries()) {
        if (entry.folder || !entry.path.startsWith(prefix)) continue;
        const QStringList parts = entry.path.mid(prefix.size()).split(QLatin1Char('/'));
        if (parts.size() != 3) continue;  // SIZE/CONTEXT/NAME
        const QString& where = parts[0];
        const QString& file = parts[2];
        // Only the last extension goes, since application ids contain dots: "org.example.App.png"
        // must give "org.example.App" and not "org".
        const QString stem = file.section(QLatin1Char('.'), 0, -2);
        const QRegularExpressionMatch m = sized.match(where);
        if (m.hasMatch()) {
            if (!file.endsWith(QLatin1String(".png"))) continue;
            // "48x48@2" asks for 96x96 pixels. Without the scale part the capture is empty and
            // converts to 0, which max() turns into 1.
            const int w = m.captured(1).toInt(), h = m.captured(2).toInt(), scale = std::max(1, m.captured(3).toInt());
            png_of_size(context, entry.path, w * scale, h * scale,
                        QStringLiteral("the icon theme shows it at the size of its folder, scaled"));
            // Icons of other contexts, such as mimetypes, are measured like the rest but not
            // recorded, as they need not bear the application's id.
            if (parts[1] == QLatin1String("apps")) icons[stem].insert(where);
            continue;
        }
        if (where == QLatin1String("scalable") || where == QLatin1String("symbolic")) {
            if (!file.endsWith(QLatin1String(".svg"))) continue;
            const std::optional<QByteArray> data = context.read(entry.path);
            if (!data) continue;
            // The document is read through to its end only to learn whether it is well formed;
            // nothing is drawn or kept. The count of tokens bounds the time that a very long file
            // can take.
            QXmlStreamReader xml(*data);
            int elements = 0;
            while (!xml.atEnd() && ++elements < 1000000) xml.readNext();
            if (xml.hasError())
                context.error(entry.path, QStringLiteral("is no well-formed SVG (%1, line %2): the theme shows no icon")
                                              .arg(xml.errorString())
                                              .arg(xml.lineNumber()));
            const bool symbolic_name = stem.endsWith(QLatin1String("-symbolic"));
            if (where == QLatin1String("symbolic") && !symbolic_name)
                context.error(entry.path,
                              QStringLiteral("is in symbolic/ but not named NAME-symbolic.svg: Gtk does not "
                                             "find or recolour it"));
            // A symbolic icon is filed under the name without its 9 characters "-symbolic", so
            // "org.example.App-symbolic" joins the coloured icon "org.example.App" and is held
            // against the same id.
            if (parts[1] == QLatin1String("apps"))
                icons[symbolic_name ? stem.chopped(9) : stem].insert(symbolic_name ? QStringLiteral("symbolic")
                                                                                   : where);
        }
    }
    for (const auto& [name, where] : icons) {
        const QString shown = joined(folder, QStringLiteral("*/apps/") + name);
        // Of the places recorded, only size folders contain an "x", so this tells whether the icon
        // has bitmaps at all. One that is only scalable or symbolic is not asked for particular
        // sizes.
        const bool raster = std::any_of(where.begin(), where.end(), [](const QString& w) { return w.contains('x'); });
        // The place must be exactly "48x48"; a file in "48x48@2" does not stand in for it. A
        // scalable SVG satisfies this rule and the next one.
        if (raster && !where.count(QStringLiteral("48x48")) && !where.count(QStringLiteral("scalable")))
            context.warning(shown, QStringLiteral("has neither a 48x48 PNG nor a scalable SVG: the theme's fallback "
                                                  "needs one of them"));
        if (raster && !where.count(QStringLiteral("128x128")) && !where.count(QStringLiteral("scalable")))
            context.warning(shown, QStringLiteral("has neither a 128x128 PNG nor a scalable SVG: Flathub and the "
                                                  "software centres show the icon blurred or not at all"));
        // When the id is known the name must equal it, letter case included. When it is not, the
        // branch below can only judge whether the name has the form of an id, so that is a warning
        // and not an error.
        if (!application_id.isEmpty() && name != application_id)
            context.error(shown, QStringLiteral("is named “%1”, but the application's id is “%2”: AppStream finds "
                                                "icons by the id")
                                     .arg(name, application_id));
        else if (application_id.isEmpty() && !is_application_id(name))
            context.warning(shown, QStringLiteral("is named “%1”, which is no application id (reverse DNS, such as "
                                                  "org.example.App): AppStream and Flathub look icons up by the id")
                                       .arg(name));
    }
}

}  // namespace glimmer::folder_check
