// The colour sidebar: the presets, the chooser, transparency, the current colour's preview and
// opacity, and the recent colours.
#include "panels/color_sidebar.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "panels/color_swatch.h"
#include "panels/panel_util.h"

namespace glimmer {

namespace {

struct Preset {
    const char* text;
    Rgba color;
};

constexpr Preset kPresets[] = {
    {QT_TRANSLATE_NOOP("glimmer::ColorSidebar", "Black"), {0, 0, 0, 255}},
    {QT_TRANSLATE_NOOP("glimmer::ColorSidebar", "White"), {255, 255, 255, 255}},
    {QT_TRANSLATE_NOOP("glimmer::ColorSidebar", "Red"), {255, 0, 0, 255}},
    {QT_TRANSLATE_NOOP("glimmer::ColorSidebar", "Green"), {0, 255, 0, 255}},
    {QT_TRANSLATE_NOOP("glimmer::ColorSidebar", "Blue"), {0, 0, 255, 255}},
    {QT_TRANSLATE_NOOP("glimmer::ColorSidebar", "Yellow"), {255, 255, 0, 255}},
};

QString hex_color(Rgba c) {
    return QString::asprintf("#%02x%02x%02x", c.r, c.g, c.b);
}

const QString kRecentKey = QStringLiteral("colors/recent");

QSettings color_settings() {
    return QSettings(QStringLiteral("Glimmerdraw"), QStringLiteral("Glimmerdraw"));
}

// A small square of `color` over two greys, so that its alpha shows; an empty slot is plain.
QIcon swatch_icon(const std::optional<Rgba>& color) {
    constexpr int kSide = 16;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xf0, 0xf0, 0xf0));
    if (color) {
        QPainter painter(&image);
        for (int y = 0; y < kSide; y += 4)
            for (int x = 0; x < kSide; x += 4)
                if ((x + y) / 4 % 2) painter.fillRect(x, y, 4, 4, QColor(0xc8, 0xc8, 0xc8));
        painter.fillRect(image.rect(), QColor(color->r, color->g, color->b, color->a));
    }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

ColorSidebar::ColorSidebar(const QFont& heading_font, const Backdrop& backdrop) {
    setObjectName(QStringLiteral("colors"));
    raise_panel(this);
    auto* panel =
        column_with_heading(this, QCoreApplication::translate("glimmer::ColorSidebar", "Colors"), heading_font);
    // Under the heading, the rest scrolls when the window is too low to show it all.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel->addWidget(new ColumnScroll(content), 1);
    const auto choose = [this](Rgba c) {
        if (on_color) on_color(c);
    };

    for (const Preset& preset : kPresets) {
        auto* button = new QPushButton(QCoreApplication::translate("glimmer::ColorSidebar", preset.text));
        const Rgba c = preset.color;
        const char* text_color = (c.r + c.g + c.b) < 400 ? "white" : "black";
        button->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #808080; padding: 3px; }")
                .arg(hex_color(c), QString::fromLatin1(text_color)));
        // Tab reaches it; a click leaves the focus where it was (on the canvas).
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(button->text(), hex_rgba(c)));
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(hex_rgba(c));
        QObject::connect(button, &QPushButton::clicked, [choose, c] { choose(c); });
        add_padded(layout, button, 4, 2);
    }

    auto* custom = new QPushButton(QCoreApplication::translate("glimmer::ColorSidebar", "Custom..."));
    custom->setFocusPolicy(Qt::TabFocus);
    custom->setAccessibleDescription(custom->toolTip());
    custom->setToolTip(QCoreApplication::translate("glimmer::ColorSidebar", "Choose any color, with its alpha"));
    QObject::connect(custom, &QPushButton::clicked, [this] {
        if (on_choose) on_choose();
    });
    add_padded(layout, custom, 4, 6);

    auto* clear = new QPushButton(QCoreApplication::translate("glimmer::ColorSidebar", "Clear / Transparent"));
    clear->setFocusPolicy(Qt::TabFocus);
    clear->setAccessibleDescription(clear->toolTip());
    clear->setToolTip(
        QCoreApplication::translate("glimmer::ColorSidebar", "Fully transparent (#00000000): the pencil then erases"));
    QObject::connect(clear, &QPushButton::clicked, [choose] { choose({0, 0, 0, 0}); });
    add_padded(layout, clear, 4, 4);

    color_preview = new ColorSwatch;
    color_preview->setFixedHeight(2 * color_preview->fontMetrics().lineSpacing());
    color_preview->set_backdrop(backdrop);
    color_preview->set_color(shown_);
    color_preview->setToolTip(hex_rgba(shown_));
    color_preview->setAccessibleName(QCoreApplication::translate("glimmer::ColorSidebar", "Current color"));
    color_preview->setAccessibleDescription(hex_rgba(shown_));
    add_padded(layout, color_preview, 4, 8);
    add_color_extras(layout);

    layout->addStretch(1);
}

// Under the preview: the current colour's opacity, and the last colours used.
void ColorSidebar::add_color_extras(QVBoxLayout* layout) {
    // Opacity: the current colour's alpha, as a slider of alpha values and in words.
    opacity_slider = new QSlider(Qt::Horizontal);
    opacity_slider->setObjectName(QStringLiteral("opacity"));
    opacity_slider->setRange(0, 255);
    opacity_slider->setFocusPolicy(Qt::TabFocus);
    opacity_slider->setAccessibleName(QCoreApplication::translate("glimmer::ColorSidebar", "Opacity"));
    opacity_slider->setToolTip(QCoreApplication::translate("glimmer::ColorSidebar", "Opacity of the current color"));
    QObject::connect(opacity_slider, &QSlider::valueChanged, [this](int alpha) {
        if (alpha == shown_.a) return;
        Rgba c = shown_;
        c.a = static_cast<uchar>(alpha);
        if (on_color) on_color(c);
    });
    opacity_label = new QLabel;
    opacity_label->setAlignment(Qt::AlignCenter);
    add_padded(layout, opacity_label, 4, 0);
    add_padded(layout, opacity_slider, 4, 2);

    auto* recent_box = new QWidget;
    auto* grid = new QGridLayout(recent_box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int i = 0; i < RecentColors::kCount; ++i) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("recent_color_%1").arg(i));
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        QObject::connect(button, &QToolButton::clicked, [this, i] {
            const auto& colors = recent_colors.colors();
            if (static_cast<size_t>(i) < colors.size() && on_color) on_color(colors[i]);
        });
        grid->addWidget(button, i / 4, i % 4);
        recent_color_buttons.push_back(button);
    }
    add_padded(layout, recent_box, 4, 4);
    recent_colors = RecentColors::from_text(color_settings().value(kRecentKey).toStringList());
    show_recent_colors();
    show_opacity();
}

void ColorSidebar::show_color(Rgba color) {
    shown_ = color;
    color_preview->set_color(color);
    // The tooltip and the status bar give all four channels in numbers.
    color_preview->setToolTip(hex_rgba(color));
    color_preview->setAccessibleDescription(hex_rgba(color));
    show_opacity();
}

void ColorSidebar::remember_color(Rgba color) {
    if (!recent_colors.add(color)) return;
    color_settings().setValue(kRecentKey, recent_colors.to_text());
    show_recent_colors();
}

void ColorSidebar::set_backdrop(const Backdrop& backdrop) {
    color_preview->set_backdrop(backdrop);
}

void ColorSidebar::show_recent_colors() {
    const auto& colors = recent_colors.colors();
    for (size_t i = 0; i < recent_color_buttons.size(); ++i) {
        QToolButton* button = recent_color_buttons[i];
        const bool used = i < colors.size();
        button->setIcon(swatch_icon(used ? std::optional<Rgba>(colors[i]) : std::nullopt));
        button->setToolTip(used ? hex_rgba(colors[i]) : QString());
        button->setAccessibleName(
            used ? QCoreApplication::translate("glimmer::ColorSidebar", "Recent color %1").arg(hex_rgba(colors[i]))
                 : QCoreApplication::translate("glimmer::ColorSidebar", "Recent color, unused"));
        button->setAccessibleDescription(used ? hex_rgba(colors[i]) : QString());
        button->setEnabled(used);
    }
}

void ColorSidebar::show_opacity() {
    const int alpha = shown_.a;
    opacity_slider->setValue(alpha);
    opacity_label->setText(QCoreApplication::translate("glimmer::ColorSidebar", "Opacity %1 % (alpha %2)")
                               .arg(qRound(alpha * 100 / 255.0))
                               .arg(alpha));
}

}  // namespace glimmer
