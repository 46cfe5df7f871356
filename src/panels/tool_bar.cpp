// The tool bar: image buttons that choose the current tool, and the loading of their
// pictures with lettered placeholders in place of anything that cannot be read.
#include "panels/tool_bar.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "open_save/open_save.h"
#include "panels/panel_util.h"
#include "resample/resample.h"
#include "tools/tool_registry.h"

QPixmap generate_placeholder_icon(int size, const QString& label) {
    if (size <= 0) return QPixmap();
    QImage image(size, size, QImage::Format_RGBA8888);
    image.fill(QColor(200, 200, 200, 255));
    // The outermost ring of pixels, set directly so that it is exactly one pixel wide.
    const QRgb ring = qRgba(120, 120, 120, 255);
    for (int i = 0; i < size; ++i) {
        image.setPixel(i, 0, ring);
        image.setPixel(i, size - 1, ring);
        image.setPixel(0, i, ring);
        image.setPixel(size - 1, i, ring);
    }

    // The default font, drawn without smoothing: the letter is solid (80, 80, 80) on the grey.
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    // The text's box relative to its drawing origin, the top-left corner of its line (the
    // baseline lies `ascent` below it).
    const QRect tight = metrics.tightBoundingRect(label);
    const int tw = tight.width();
    const int th = tight.height();
    // Floor division, and the box's own offset (left, top) is not subtracted: the letter sits
    // `top` pixels lower and `left` pixels further right than an exactly centred one.
    const auto floor_half = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
    const int x0 = floor_half(size - tw);
    const int y0 = floor_half(size - th);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(80, 80, 80, 255));
    painter.drawText(QPoint(x0, y0 + metrics.ascent()), label);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap load_icon_safe(const QString& path, int size, const QString& label) {
    // A picture that cannot be read gets the label instead.
    const glimmer::FileResult<QByteArray> read =
        size > 0 ? glimmer::read_input_file(path) : glimmer::FileResult<QByteArray>(QByteArray());
    if (size > 0 && read) {
        const QByteArray& bytes = *read;
        // Open's readers: no other image plug-in sees the data.
        const glimmer::DecodedImages decoded = glimmer::decode_image_data(bytes);
        if (!decoded.images.empty()) {
            const QImage resized = glimmer::resize_lanczos(decoded.images.front(), size, size);
            if (!resized.isNull()) return QPixmap::fromImage(resized);
        }
    }
    return generate_placeholder_icon(size, label);
}

namespace glimmer {

ToolBar::ToolBar(const QString& resource_dir) {
    raise_panel(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ToolInfo& tool : tool_registry()) {
        const QString id = tool.tool_id();
        const QPixmap image =
            tool.picture_file
                ? load_icon_safe(QDir(resource_dir).filePath(QString::fromLatin1(tool.picture_file)), 32, tool.letter())
                : QPixmap::fromImage(drawn_tool_picture(id, 32));
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("tool_") + id);
        button->setIcon(QIcon(image));
        button->setIconSize(image.size());
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(tool.tooltip());
        // The pressed look marks the current tool. The pictures bring their own grounds (a
        // tinted tile, a checkerboard), so every button is flat with the same empty ring
        // around its picture, and only the current tool's ring is filled with the highlight.
        button->setCheckable(true);
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 3px;"
                           " padding: 2px; background: transparent; }"
                           "QToolButton:hover { border-color: palette(mid); }"
                           "QToolButton:checked { border-color: palette(highlight);"
                           " background: palette(highlight); }"));
        // A click on the pressed button would release it: choosing the tool presses it again.
        QObject::connect(button, &QToolButton::clicked, [this, id] {
            if (on_tool) on_tool(id);
        });
        add_padded(layout, button, 2, 0);
        toolbar_images[id] = image;
        tool_buttons[id] = button;
    }
    shape_fill_box = new QCheckBox(QStringLiteral("Fill shapes"));
    shape_fill_box->setObjectName(QStringLiteral("shape_fill"));
    shape_fill_box->setFocusPolicy(Qt::NoFocus);
    shape_fill_box->setToolTip(QStringLiteral("Rectangles and ellipses filled (Ctrl while drawing: the other way)"));
    QObject::connect(shape_fill_box, &QCheckBox::toggled, [this](bool on) {
        if (on_fill_shapes) on_fill_shapes(on);
    });
    // "Fill shapes" over the appearance switch: the window's first width has room for one of them.
    auto* options = new QVBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    options->addWidget(shape_fill_box);
    layout->addLayout(options);
    layout->addStretch(1);

    appearance_button = new QToolButton;
    appearance_button->setObjectName(QStringLiteral("appearance_switch"));
    appearance_button->setFocusPolicy(Qt::NoFocus);
    appearance_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    appearance_button->setPopupMode(QToolButton::InstantPopup);
    appearance_button->setToolTip(
        QCoreApplication::translate("Glimmerdraw", "The appearance shown: Default, Dark or Mono"));
    auto* menu = new QMenu(appearance_button);
    auto* group = new QActionGroup(menu);
    for (const AppearanceInfo& info : APPEARANCES) {
        QAction* action = menu->addAction(QString::fromLatin1(info.label));
        action->setCheckable(true);
        group->addAction(action);
        appearance_actions[info.appearance] = action;
        QObject::connect(action, &QAction::triggered, [this, a = info.appearance] {
            if (on_appearance) on_appearance(a);
        });
    }
    appearance_button->setMenu(menu);
    appearance_button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    options->addWidget(appearance_button, 0, Qt::AlignLeft);
    show_appearance(Appearance::Default);
}

void ToolBar::show_tool(const QString& id) {
    for (const auto& [tool, button] : tool_buttons) button->setChecked(tool == id);
}

void ToolBar::show_appearance(Appearance appearance) {
    for (const auto& [a, action] : appearance_actions) action->setChecked(a == appearance);
    appearance_button->setText(QString::fromLatin1(appearance_info(appearance).label));
}

}  // namespace glimmer
