// The text files of an export: MSIX's manifest snippet, Android's adaptive icon, the asset
// catalogs' Contents.json, the Icon Composer bundle's icon.json, the traced symbolic icon.
#include "export/export_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

namespace glimmer {

namespace {

QByteArray json_string(const QString& text) {
    // QJsonDocument escapes a string as JSON does; an array of one is the shortest way to it.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // The compact text is the quoted string between one '[' and one ']', so dropping the first and
    // last byte leaves it with its quotes: ["ab"] is 6 bytes, and mid(1, 4) keeps the 4 of "ab".
    return array.mid(1, array.size() - 2);
}

QByteArray json_number(double value) {
    // Whole numbers print without a point or an exponent (1 gives 1); the rest get 15 significant
    // digits, few enough that 0.502 prints as 0.502 and not with the tail of its binary form.
    if (value == double(qint64(value)) && std::abs(value) < 1e15) return QByteArray::number(qint64(value));
    return QByteArray::number(value, 'g', 15);
}

// Appends `value` to `out`, calling itself for members and elements. The caller has already
// written whatever precedes the value on its line, so an opening bracket gets no indentation here;
// `depth` sets only that of the members (two spaces more) and of the closing bracket. At depth 1,
// members start at column 4 and the bracket closes at column 2.
void write_json(const QJsonValue& value, int depth, QByteArray& out) {
    const QByteArray indent(2 * (depth + 1), ' ');
    const QByteArray close(2 * depth, ' ');
    switch (value.type()) {
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            if (object.isEmpty()) {
                out += "{\n\n" + close + "}";
                return;
            }
            out += "{\n";
            bool first = true;
            for (auto it = object.begin(); it != object.end(); ++it) {  // in the order of the keys
                // The comma goes before each member but the first, since JSON allows none after
                // the last.
                if (!first) out += ",\n";
                first = false;
                out += indent + json_string(it.key()) + " : ";
                write_json(it.value(), depth + 1, out);
            }
            out += "\n" + close + "}";
            return;
        }
        case QJsonValue::Array: {
            const QJsonArray array = value.toArray();
            if (array.isEmpty()) {
                out += "[\n\n" + close + "]";
                return;
            }
            out += "[\n";
            for (qsizetype i = 0; i < array.size(); ++i) {
                if (i) out += ",\n";
                out += indent;
                write_json(array[i], depth + 1, out);
            }
            out += "\n" + close + "]";
            return;
        }
        case QJsonValue::String:
            out += json_string(value.toString());
            return;
        case QJsonValue::Double:
            out += json_number(value.toDouble());
            return;
        case QJsonValue::Bool:
            out += value.toBool() ? "true" : "false";
            return;
        case QJsonValue::Null:
        // An undefined value has no form in JSON; writing null keeps the text parseable.
        case QJsonValue::Undefined:
            out += "null";
            return;
    }
}

QString xml_escaped(const QString& text) {
    // toHtmlEscaped() handles &, <, > and the double quote but not the apostrophe. That one is
    // replaced afterwards, so that the & of its entity is not escaped again: Tom's & Co becomes
    // Tom&apos;s &amp; Co.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

QJsonObject catalog_info() {
    return {{QStringLiteral("author"), QStringLiteral("xcode")}, {QStringLiteral("version"), 1}};
}

QString points(int side) {
    // One arg() fills both markers: 60 gives "60x60".
    return QStringLiteral("%1x%1").arg(side);
}

QJsonArray appearances_of(const QString& appearance) {
    return {QJsonObject{{QStringLiteral("appearance"), QStringLiteral("luminosity")},
                        {QStringLiteral("value"), appearance}}};
}

// "extended-srgb:r,g,b,a", each 0 to 1 with five decimals, as Icon Composer writes colours.
QString composer_colour(const QColor& colour) {
    // QString::number always writes a point, whatever the locale, so the commas between the
    // channels stay unambiguous. 128 gives 0.50196 and 255 gives 1.00000.
    const auto unit = [](int value) { return QString::number(value / 255.0, 'f', 5); };
    return QStringLiteral("extended-srgb:%1,%2,%3,%4")
        .arg(unit(colour.red()), unit(colour.green()), unit(colour.blue()), unit(colour.alpha()));
}

QJsonObject solid(const QColor& colour) {
    return {{QStringLiteral("solid"), composer_colour(colour)}};
}

}  // namespace

QByteArray xcode_json(const QJsonValue& value) {
    QByteArray out;
    // Starting at depth 0 puts the outermost closing bracket at column 0. The asset catalogs and
    // the icon.json all pass through here, so a change of layout reaches each of them.
    write_json(value, 0, out);
    return out + '\n';
}

QByteArray msix_assets_xml(const QString& name) {
    // The name lands inside double-quoted attributes, where a bare quote, & or < would break the
    // XML. The single arg() below fills both DisplayName and Description, and a "%1" within the
    // name itself is not expanded again.
    const QString n = xml_escaped(name);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<!-- The icons of the Assets folder as the package manifest names them: merge these elements into\n"
               "     Package.appxmanifest. Windows finds each file's scales, target sizes and unplated forms\n"
               "     by the name given here (Assets\\AppList.png: AppList.targetsize-48_altform-unplated.png, ...). "
               "-->\n"
               "<Package xmlns=\"http://schemas.microsoft.com/appx/manifest/foundation/windows10\"\n"
               "         xmlns:uap=\"http://schemas.microsoft.com/appx/manifest/uap/windows10\">\n"
               "  <Properties>\n"
               "    <Logo>Assets\\StoreLogo.png</Logo>\n"
               "  </Properties>\n"
               "  <Applications>\n"
               "    <Application>\n"
               "      <uap:VisualElements DisplayName=\"%1\" Description=\"%1\" BackgroundColor=\"transparent\"\n"
               "                          Square150x150Logo=\"Assets\\Square150x150Logo.png\"\n"
               "                          Square44x44Logo=\"Assets\\AppList.png\">\n"
               "        <uap:DefaultTile Square71x71Logo=\"Assets\\Square71x71Logo.png\"\n"
               "                         Wide310x150Logo=\"Assets\\Wide310x150Logo.png\"\n"
               "                         Square310x310Logo=\"Assets\\Square310x310Logo.png\"/>\n"
               "      </uap:VisualElements>\n"
               "    </Application>\n"
               "  </Applications>\n"
               "</Package>\n")
        .arg(n)
        .toUtf8();
}

// A fixed text: the three mipmap names must match resources exported under exactly these names, or
// the references do not resolve when the app is built.
QByteArray adaptive_icon_xml() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<adaptive-icon xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
           "    <background android:drawable=\"@mipmap/ic_launcher_background\"/>\n"
           "    <foreground android:drawable=\"@mipmap/ic_launcher_foreground\"/>\n"
           "    <monochrome android:drawable=\"@mipmap/ic_launcher_monochrome\"/>\n"
           "</adaptive-icon>\n";
}

QByteArray ios_contents_json(const std::vector<CatalogImage>& images) {
    QJsonArray listed;
    for (const CatalogImage& image : images) {
        QJsonObject entry{{QStringLiteral("filename"), image.filename},
                          {QStringLiteral("idiom"), QStringLiteral("universal")},
                          {QStringLiteral("platform"), QStringLiteral("ios")},
                          {QStringLiteral("size"), points(image.points)}};
        // An image without an appearance is the one for general use, so the key is left out for it
        // rather than written empty.
        if (!image.appearance.isEmpty()) entry[QStringLiteral("appearances")] = appearances_of(image.appearance);
        listed.append(entry);
    }
    return xcode_json(QJsonObject{{QStringLiteral("images"), listed}, {QStringLiteral("info"), catalog_info()}});
}

// Unlike the iOS list, each entry has a scale, and the size stays in points: 16 points at scale 2
// gives "16x16" and "2x", for a file 32 pixels wide. The images' `appearance` is not read here.
QByteArray mac_contents_json(const std::vector<CatalogImage>& images) {
    QJsonArray listed;
    for (const CatalogImage& image : images)
        listed.append(QJsonObject{{QStringLiteral("filename"), image.filename},
                                  {QStringLiteral("idiom"), QStringLiteral("mac")},
                                  {QStringLiteral("scale"), QStringLiteral("%1x").arg(image.scale)},
                                  {QStringLiteral("size"), points(image.points)}});
    return xcode_json(QJsonObject{{QStringLiteral("images"), listed}, {QStringLiteral("info"), catalog_info()}});
}

QByteArray icon_composer_json(const std::optional<QColor>& fill, const std::optional<QColor>& dark_fill,
                              const std::vector<ComposerLayer>& layers) {
    QJsonObject icon;
    // Two differing fills become a list in which the entry without an appearance is the default
    // and the other applies to dark. Equal fills, or a missing dark one, give the plain "fill"
    // below; without `fill` neither key is written, even when `dark_fill` is set.
    if (fill && dark_fill && *dark_fill != *fill) {
        icon[QStringLiteral("fill-specializations")] =
            QJsonArray{QJsonObject{{QStringLiteral("value"), solid(*fill)}},
                       QJsonObject{{QStringLiteral("appearance"), QStringLiteral("dark")},
                                   {QStringLiteral("value"), solid(*dark_fill)}}};
    } else if (fill) {
        icon[QStringLiteral("fill")] = solid(*fill);
    }
    QJsonArray listed;
    for (const ComposerLayer& layer : layers) {
        QJsonObject entry{{QStringLiteral("image-name"), layer.image}, {QStringLiteral("name"), layer.name}};
        // Full opacity is left out. Otherwise 0 to 255 becomes 0 to 1 with three decimals: 128 /
        // 255 is 0.50196, times 1000 rounds to 502, which gives 0.502.
        if (layer.opacity < 255) entry[QStringLiteral("opacity")] = std::round(layer.opacity / 255.0 * 1000) / 1000;
        // The format says where a layer is hidden, the flags say where it is present, hence the
        // negations: a layer in the default look only gets false for the default and true for
        // dark. A layer present in both needs no key.
        if (layer.in_default != layer.in_dark)
            entry[QStringLiteral("hidden-specializations")] =
                QJsonArray{QJsonObject{{QStringLiteral("value"), !layer.in_default}},
                           QJsonObject{{QStringLiteral("appearance"), QStringLiteral("dark")},
                                       {QStringLiteral("value"), !layer.in_dark}}};
        listed.append(entry);
    }
    // All layers go into a single group, in the order given.
    icon[QStringLiteral("groups")] = QJsonArray{QJsonObject{{QStringLiteral("layers"), listed}}};
    icon[QStringLiteral("supported-platforms")] =
        QJsonObject{{QStringLiteral("circles"), QJsonArray{QStringLiteral("watchOS")}},
                    {QStringLiteral("squares"), QStringLiteral("shared")}};
    return xcode_json(icon);
}

// Traces the pixels of `mono` into one SVG path. Any alpha above 0 counts as inside, so a faint
// edge pixel becomes a full one. Alpha is read as the fourth byte of a four-byte pixel, so `mono`
// must have such a format, as RGBA8888 does.
QByteArray traced_symbolic_svg(const QImage& mono, const QColor& colour) {
    const int w = mono.width(), h = mono.height();
    const auto inside = [&](int x, int y) {
        // The bounds are tested first: neighbours beyond the image count as outside, which closes
        // outlines along its border, and no byte past a row is read.
        return x >= 0 && y >= 0 && x < w && y < h && mono.constScanLine(y)[4 * x + 3] > 0;
    };
    // Every edge between a pixel inside and one outside, going round the inside clockwise (on
    // the screen, y downwards): each corner has as many edges leaving as arriving, so they
    // close into outlines, and an even-odd fill of them is exactly the inside.
    using Point = std::pair<int, int>;
    // From each edge's first corner to its second. Two edges can leave one corner, hence a
    // multimap: with only pixels (0,0) and (1,1) inside, corner (1,1) starts the bottom edge of
    // the first and the top edge of the second.
    std::multimap<Point, Point> edges;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inside(x, y)) continue;
            // A side shared by two inside pixels adds nothing. A lone pixel at (0,0) gives (0,0)
            // to (1,0) to (1,1) to (0,1) and back to (0,0).
            if (!inside(x, y - 1)) edges.insert({{x, y}, {x + 1, y}});
            if (!inside(x + 1, y)) edges.insert({{x + 1, y}, {x + 1, y + 1}});
            if (!inside(x, y + 1)) edges.insert({{x + 1, y + 1}, {x, y + 1}});
            if (!inside(x - 1, y)) edges.insert({{x, y + 1}, {x, y}});
        }
    QByteArray d;
    while (!edges.empty()) {
        // Each pass takes out at least this edge, so the loop ends. The corners are copied before
        // the erase, which invalidates `it`.
        auto it = edges.begin();
        const Point start = it->first;
        Point at = it->second;
        edges.erase(it);
        std::vector<Point> corners{start};
        while (at != start) {
            corners.push_back(at);
            // Where two edges leave this corner either may be taken: the one left over ends up in
            // this outline or a later one, and the even-odd fill is the same.
            const auto next = edges.find(at);
            if (next == edges.end()) break;  // cannot happen: every corner is balanced
            at = next->second;
            edges.erase(next);
        }
        // Only the corners where the outline turns.
        std::vector<Point> turns;
        const size_t n = corners.size();
        for (size_t i = 0; i < n; ++i) {
            // The corners form a ring, so the neighbours wrap round; adding n before subtracting 1
            // keeps the unsigned index from going below zero at i = 0.
            const Point& prev = corners[(i + n - 1) % n];
            const Point& here = corners[i];
            const Point& next = corners[(i + 1) % n];
            // Three corners in one column or one row make the middle one redundant. Two inside
            // pixels side by side have six corners, of which (1,0) and (1,1) go, leaving M0
            // 0H2V1H0Z.
            const bool straight = (prev.first == here.first && here.first == next.first) ||
                                  (prev.second == here.second && here.second == next.second);
            if (!straight) turns.push_back(here);
        }
        if (turns.empty()) continue;
        d += 'M' + QByteArray::number(turns[0].first) + ' ' + QByteArray::number(turns[0].second);
        for (size_t i = 1; i < turns.size(); ++i) {
            // Successive turns differ in just one coordinate, so a horizontal or vertical command
            // with that one number is enough. The side back to the first turn is left to Z.
            if (turns[i].second == turns[i - 1].second)
                d += 'H' + QByteArray::number(turns[i].first);
            else
                d += 'V' + QByteArray::number(turns[i].second);
        }
        d += 'Z';
    }
    const QByteArray sw = QByteArray::number(w), sh = QByteArray::number(h);
    // The viewBox has one unit per pixel, so the corner coordinates serve unscaled.
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + sw + "\" height=\"" + sh +
                     "\" viewBox=\"0 0 " + sw + ' ' + sh + "\">";
    // An image with nothing inside gives an SVG without a path. HexRgb writes #rrggbb, so the
    // alpha of `colour` has no effect.
    if (!d.isEmpty())
        svg += "<path fill=\"" + colour.name(QColor::HexRgb).toLatin1() + "\" fill-rule=\"evenodd\" d=\"" + d + "\"/>";
    return svg + "</svg>\n";
}

}  // namespace glimmer
