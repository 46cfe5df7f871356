// The colour sidebar and the current colour.
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/glimmerdraw.h"
#include "panels/color_swatch.h"
#include "panels/panel_util.h"

namespace {

struct Preset {
    const char* text;
    Glimmerdraw::Rgba color;
};

constexpr Preset kPresets[] = {
    {"Black", {0, 0, 0, 255}},   {"White", {255, 255, 255, 255}}, {"Red", {255, 0, 0, 255}},
    {"Green", {0, 255, 0, 255}}, {"Blue", {0, 0, 255, 255}},      {"Yellow", {255, 255, 0, 255}},
};

QString hex_color(Glimmerdraw::Rgba c) {
    return QString::asprintf("#%02x%02x%02x", c.r, c.g, c.b);
}

}  // namespace

void Glimmerdraw::_setup_sidebar() {
    auto* panel = glimmer::raised_panel();
    auto* layout = glimmer::column_with_heading(panel, QStringLiteral("Colors"), panel_heading_font());

    for (const Preset& preset : kPresets) {
        auto* button = new QPushButton(QString::fromLatin1(preset.text));
        const Rgba c = preset.color;
        const char* text_color = (c.r + c.g + c.b) < 400 ? "white" : "black";
        button->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #808080; padding: 3px; }")
                .arg(hex_color(c), QString::fromLatin1(text_color)));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(preset.text), glimmer::hex_rgba(c)));
        QObject::connect(button, &QPushButton::clicked, [this, c] { _set_color(c); });
        glimmer::add_padded(layout, button, 4, 2);
    }

    auto* custom = new QPushButton(QStringLiteral("Custom..."));
    custom->setFocusPolicy(Qt::NoFocus);
    custom->setToolTip(QStringLiteral("Choose any color, with its alpha"));
    QObject::connect(custom, &QPushButton::clicked, [this] { _choose_color(); });
    glimmer::add_padded(layout, custom, 4, 6);

    auto* clear = new QPushButton(QStringLiteral("Clear / Transparent"));
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setToolTip(QStringLiteral("Fully transparent (#00000000): the pencil then erases"));
    QObject::connect(clear, &QPushButton::clicked, [this] { _set_color({0, 0, 0, 0}); });
    glimmer::add_padded(layout, clear, 4, 4);

    color_preview = new glimmer::ColorSwatch;
    color_preview->setFixedHeight(2 * color_preview->fontMetrics().lineSpacing());
    color_preview->set_backdrop(backdrop);
    color_preview->set_color(current_color);
    color_preview->setToolTip(glimmer::hex_rgba(current_color));
    glimmer::add_padded(layout, color_preview, 4, 8);
    _setup_color_extras(layout);

    layout->addStretch(1);
    sidebar = panel;
    _body_layout->addWidget(panel);
}

void Glimmerdraw::_set_color(Rgba color) {
    current_color = color;
    color_preview->set_color(color);
    // The tooltip and the status bar give all four channels in numbers.
    color_preview->setToolTip(glimmer::hex_rgba(color));
    if (status_color) status_color->setText(QStringLiteral("Color %1").arg(glimmer::hex_rgba(color)));
    _show_opacity();
}

void Glimmerdraw::_choose_color() {
    const Rgba c = current_color;
    const std::optional<QColor> chosen = dialogs.choose_rgba(root, QColor(c.r, c.g, c.b, c.a));
    if (!chosen) return;
    const Rgba picked{static_cast<uchar>(chosen->red()), static_cast<uchar>(chosen->green()),
                      static_cast<uchar>(chosen->blue()), static_cast<uchar>(chosen->alpha())};
    _set_color(picked);
    _remember_color(picked);
}
