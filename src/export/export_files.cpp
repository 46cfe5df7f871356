// The bytes of each file of an export.
#include "export/export_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "codecs/png_encoder.h"
#include "colour/colour.h"
#include "export/export_layers.h"
#include "export/export_texts.h"
#include "icnsfile/icns.h"
#include "icofile/ico.h"
#include "svg/common/svg_checks.h"

namespace glimmer {

namespace {

// An sRGB colour in Display P3: both spaces share sRGB's curve and D65 white, so the colour is
// taken to light, through the matrix from sRGB's primaries to P3's, and back.
QColor display_p3_of(const QColor& srgb) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const auto encoded = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    };
    const double r = linear(srgb.redF()), g = linear(srgb.greenF()), b = linear(srgb.blueF());
    QColor p3;
    p3.setRgbF(float(encoded(0.822462 * r + 0.177538 * g)), float(encoded(0.033194 * r + 0.966806 * g)),
               float(encoded(0.017083 * r + 0.072397 * g + 0.910520 * b)), srgb.alphaF());
    return p3;
}

}  // namespace

ExportFileMaker::ExportFileMaker(const ExportSource& source, const ExportRequest& request, const ExportPlan& plan,
                                 const ExportArt& art, const ExportArt* display_p3)
    : source_(source),
      request_(request),
      art_(art),
      stack_(export_stack(source)),
      display_p3_(display_p3),
      display_p3_request_(request) {
    display_p3_request_.background = display_p3_of(request.background);
    for (const ExportFile& file : plan.files) {
        for (const ExportImage& image : file.images) made_.try_emplace(canonical(image), std::make_unique<Made>());
        has_web_svg_ = has_web_svg_ || (file.target == ExportTarget::Web && file.content == ExportContent::Svg);
    }
}

QByteArray ExportFileMaker::symbolic_svg(const ExportFile& file) {
    // A Mono drawn with vector layers alone is an SVG already; any other is traced from its
    // pixels at the symbolic grid's 16.
    const Rgba ink = stack_.settings().mono_colour;
    const QColor colour(ink.r, ink.g, ink.b);
    if (stack_.draws_mono() && is_vector_in(stack_, Appearance::Mono)) {
        QString why;
        const QByteArray svg = layers_svg(stack_, file.images.front().side, Appearance::Mono, false, &why);
        if (!svg.isEmpty()) return svg;
    }
    return traced_symbolic_svg(image(file.images.front()), colour);
}

ExportImage ExportFileMaker::canonical(const ExportImage& image) const {
    ExportImage made = image;
    if (made.view != ExportView::Nothing) {
        const ExportArtKey key = canonical_key({image.view, image.art, image.layer}, stack_, request_.appearance);
        made.view = key.view;
        made.layer = key.layer;
    }
    return made;
}

ExportFileMaker::Made& ExportFileMaker::made(const ExportImage& image) {
    return *made_.at(canonical(image));
}

const QImage& ExportFileMaker::image(const ExportImage& image) {
    Made& made = this->made(image);
    std::call_once(made.composed, [&] { made.image = compose_image(image, art_, stack_, request_); });
    return made.image;
}

const QByteArray& ExportFileMaker::png(const ExportImage& image, bool rgb) {
    Made& made = this->made(image);
    if (rgb) {
        std::call_once(made.encoded_rgb, [&] { made.png_rgb = encode_png_rgb(this->image(image)); });
        return made.png_rgb;
    }
    std::call_once(made.encoded, [&] { made.png = encode_png(this->image(image)); });
    return made.png;
}

QImage ExportFileMaker::display_p3_image(const ExportImage& image) const {
    return compose_image(image, *display_p3_, stack_, display_p3_request_);
}

bool ExportFileMaker::keeps_display_p3(const ExportFile& file) const {
    // Apple's platforms take Display P3: the .icns and the .iconset, the macOS and iOS asset
    // catalogs and the Icon Composer bundle's pictures.
    return display_p3_ && (file.target == ExportTarget::MacOS || file.target == ExportTarget::Ios) &&
           (file.content == ExportContent::Png || file.content == ExportContent::Icns);
}

QByteArray ExportFileMaker::bytes(const ExportFile& file, QString* error) {
    const bool p3 = keeps_display_p3(file);
    const auto images = [&] {
        std::vector<QImage> images;
        for (const ExportImage& each : file.images) images.push_back(image(each));
        return images;
    };
    const auto has_nulls = [](const std::vector<QImage>& images) {
        return std::any_of(images.begin(), images.end(), [](const QImage& i) { return i.isNull(); });
    };
    QByteArray bytes;
    switch (file.content) {
        case ExportContent::Png:
            if (image(file.images.front()).isNull()) break;
            bytes = p3 ? encode_png(display_p3_image(file.images.front()),
                                    PngColour::icc(display_p3_profile(), "Display P3"))
                       : png(file.images.front(), file.opaque_rgb);
            break;
        case ExportContent::Ico:
        case ExportContent::Icns: {
            const std::vector<QImage> made = images();
            if (has_nulls(made)) break;
            if (file.content == ExportContent::Ico) {
                bytes = encode_ico(made);
            } else if (p3) {
                IcnsDisplayP3 wide{{}, display_p3_profile()};
                for (const ExportImage& each : file.images) wide.images.push_back(display_p3_image(each));
                bytes = encode_icns(made, &wide);
            } else {
                bytes = encode_icns(made);
            }
            break;
        }
        case ExportContent::Svg: {
            if (!is_plain_stack(stack_)) {
                QString why;
                const Appearance base =
                    request_.appearance == Appearance::Mono ? Appearance::Default : request_.appearance;
                bytes = layers_svg(stack_, source_.frames.begin()->first, base,
                                   file.target == ExportTarget::Web && base == Appearance::Default && has_dark(stack_),
                                   &why);
                if (bytes.isEmpty()) {
                    *error = QStringLiteral("The layers cannot be one SVG: %1.").arg(why);
                    return {};
                }
                break;
            }
            const QByteArray text = svg_text_of(source_.vector);
            if (text.isEmpty()) {
                *error = QStringLiteral("The SVGZ data cannot be inflated.");
                return {};
            }
            bytes = square_svg(text, source_.frames.begin()->first);
            break;
        }
        case ExportContent::LayerSvg: {
            const Layer* layer = file.layer ? stack_.find(file.layer) : nullptr;
            const QByteArray text = svg_text_of(layer ? layer->svg : source_.vector);
            if (text.isEmpty()) {
                *error = QStringLiteral("The SVGZ data cannot be inflated.");
                return {};
            }
            bytes = square_svg(text, ICON_COMPOSER_SIDE);
            break;
        }
        case ExportContent::Symbolic:
            if (image(file.images.front()).isNull()) break;
            bytes = symbolic_svg(file);
            break;
        case ExportContent::Text:
            return file.text;
        case ExportContent::Manifest:
            return web_manifest(request_.name, request_.background);
        case ExportContent::Html:
            return favicon_links(has_web_svg_, art_.drawn, request_.svg_favicon);
    }
    if (bytes.isEmpty()) *error = QStringLiteral("There is not enough memory to encode the file.");
    return bytes;
}

QByteArray web_manifest(const QString& name, const QColor& background, bool monochrome) {
    const auto icon = [](const char* src, int side, const char* purpose) {
        return QJsonObject{{QStringLiteral("src"), QLatin1String(src)},
                           {QStringLiteral("sizes"), QStringLiteral("%1x%1").arg(side)},
                           {QStringLiteral("type"), QStringLiteral("image/png")},
                           {QStringLiteral("purpose"), QLatin1String(purpose)}};
    };
    const QString colour = background.name(QColor::HexRgb);
    QJsonArray icons{icon("/icon-192.png", 192, "any"), icon("/icon-512.png", 512, "any"),
                     icon("/icon-maskable-512.png", 512, "maskable")};
    if (monochrome) icons.append(icon("/icon-monochrome-512.png", 512, "monochrome"));
    const QJsonObject manifest{
        {QStringLiteral("name"), name},
        {QStringLiteral("short_name"), name},
        {QStringLiteral("id"), QStringLiteral("/")},
        {QStringLiteral("start_url"), QStringLiteral("/")},
        {QStringLiteral("scope"), QStringLiteral("/")},
        {QStringLiteral("display"), QStringLiteral("standalone")},
        {QStringLiteral("icons"), icons},
        {QStringLiteral("theme_color"), colour},
        {QStringLiteral("background_color"), colour},
    };
    return QJsonDocument(manifest).toJson(QJsonDocument::Indented);
}

QByteArray favicon_links(bool has_svg, const std::set<int>& drawn, bool link_svg_anyway) {
    QByteArray html = "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n";
    if (has_svg && (drawn.empty() || link_svg_anyway)) {
        html += "<link rel=\"icon\" href=\"/icon.svg\" type=\"image/svg+xml\">\n";
    } else if (has_svg) {
        QStringList sides;
        for (int side : drawn) sides << QStringLiteral("%1 × %1").arg(side);
        html += QStringLiteral(
                    "<!-- icon.svg is not linked: the %1 of favicon.ico %2 drawn by hand, and a browser that reads "
                    "SVG icons would show icon.svg at %3 instead. Export with the option to link icon.svg to link "
                    "it all the same. -->\n")
                    .arg(sides.join(QStringLiteral(" and ")),
                         sides.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                         sides.size() == 1 ? QStringLiteral("that size") : QStringLiteral("those sizes"))
                    .toUtf8();
    }
    html +=
        "<link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n"
        "<link rel=\"manifest\" href=\"/site.webmanifest\">\n";
    return html;
}

QByteArray svg_text_of(const QByteArray& vector) {
    const std::string_view data(vector.constData(), size_t(vector.size()));
    if (!svg_checks::is_gzip(data)) return vector;
    std::string text;
    if (svg_checks::inflate_gzip(data, svg_checks::kMaxTextBytes, &text) != svg_checks::Inflated::Done) return {};
    return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace glimmer
