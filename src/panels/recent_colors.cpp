// The current colour's alpha and the row of recent colours, under the colour preview.
#include "panels/recent_colors.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/glimmerdraw.h"
#include "panels/panel_util.h"

namespace glimmer {

bool RecentColors::add(Rgba color) {
    if (!colors_.empty() && colors_.front() == color) return false;
    colors_.erase(std::remove(colors_.begin(), colors_.end(), color), colors_.end());
    colors_.insert(colors_.begin(), color);
    if (colors_.size() > static_cast<size_t>(kCount)) colors_.resize(kCount);
    return true;
}

QStringList RecentColors::to_text() const {
    QStringList out;
    for (const Rgba& c : colors_) out << hex_rgba(c);
    return out;
}

RecentColors RecentColors::from_text(const QStringList& text) {
    RecentColors out;
    for (const QString& entry : text) {
        bool ok = entry.size() == 9 && entry.startsWith(QLatin1Char('#'));
        const uint value = ok ? entry.mid(1).toUInt(&ok, 16) : 0;
        if (!ok || out.colors_.size() == static_cast<size_t>(kCount)) continue;
        const Rgba c{static_cast<uchar>(value >> 24), static_cast<uchar>(value >> 16), static_cast<uchar>(value >> 8),
                     static_cast<uchar>(value)};
        if (std::find(out.colors_.begin(), out.colors_.end(), c) == out.colors_.end()) out.colors_.push_back(c);
    }
    return out;
}

}  // namespace glimmer

namespace {

const QString kRecentKey = QStringLiteral("colors/recent");

QSettings color_settings() {
    return QSettings(QStringLiteral("Glimmerdraw"), QStringLiteral("Glimmerdraw"));
}

// A small square of `color` over two greys, so that its alpha shows; an empty slot is plain.
QIcon swatch_icon(const std::optional<glimmer::Rgba>& color) {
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

void Glimmerdraw::_setup_color_extras(QVBoxLayout* layout) {
    // Opacity: the current colour's alpha, as a slider of alpha values and in words.
    opacity_slider = new QSlider(Qt::Horizontal);
    opacity_slider->setObjectName(QStringLiteral("opacity"));
    opacity_slider->setRange(0, 255);
    opacity_slider->setFocusPolicy(Qt::NoFocus);
    opacity_slider->setToolTip(QStringLiteral("Opacity of the current color"));
    QObject::connect(opacity_slider, &QSlider::valueChanged, [this](int alpha) {
        if (alpha == current_color.a) return;
        Rgba c = current_color;
        c.a = static_cast<uchar>(alpha);
        _set_color(c);
    });
    opacity_label = new QLabel;
    opacity_label->setAlignment(Qt::AlignCenter);
    glimmer::add_padded(layout, opacity_label, 4, 0);
    glimmer::add_padded(layout, opacity_slider, 4, 2);

    auto* recent_box = new QWidget;
    auto* grid = new QGridLayout(recent_box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int i = 0; i < glimmer::RecentColors::kCount; ++i) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("recent_color_%1").arg(i));
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        QObject::connect(button, &QToolButton::clicked, [this, i] {
            const auto& colors = recent_colors.colors();
            if (static_cast<size_t>(i) < colors.size()) _set_color(colors[i]);
        });
        grid->addWidget(button, i / 4, i % 4);
        recent_color_buttons.push_back(button);
    }
    glimmer::add_padded(layout, recent_box, 4, 4);
    recent_colors = glimmer::RecentColors::from_text(color_settings().value(kRecentKey).toStringList());
    _show_recent_colors();
    _show_opacity();
}

void Glimmerdraw::_remember_color(Rgba color) {
    if (!recent_colors.add(color)) return;
    color_settings().setValue(kRecentKey, recent_colors.to_text());
    _show_recent_colors();
}

void Glimmerdraw::_show_recent_colors() {
    const auto& colors = recent_colors.colors();
    for (size_t i = 0; i < recent_color_buttons.size(); ++i) {
        QToolButton* button = recent_color_buttons[i];
        const bool used = i < colors.size();
        button->setIcon(swatch_icon(used ? std::optional<Rgba>(colors[i]) : std::nullopt));
        button->setToolTip(used ? glimmer::hex_rgba(colors[i]) : QString());
        button->setEnabled(used);
    }
}

void Glimmerdraw::_show_opacity() {
    if (!opacity_slider) return;
    const int alpha = current_color.a;
    opacity_slider->setValue(alpha);
    opacity_label->setText(QStringLiteral("Opacity %1 % (alpha %2)").arg(qRound(alpha * 100 / 255.0)).arg(alpha));
}
