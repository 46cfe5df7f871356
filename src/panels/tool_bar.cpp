// Stand-in until the tool bar pictures land.
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "app/glimmerdraw.h"
#include "panels/panel_util.h"

QPixmap generate_placeholder_icon(int size, const QString&) {
    QPixmap p(size, size);
    p.fill(QColor(200, 200, 200));
    return p;
}

QPixmap load_icon_safe(const QString&, int size, const QString& label) {
    return generate_placeholder_icon(size, label);
}

void Glimmerdraw::_setup_toolbar() {
    auto* strip = glimmer::raised_panel();
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(1, 1, 1, 1);
    const std::pair<const char*, const char*> tools[] = {
        {"pencil", "P"}, {"eraser", "E"}, {"fill", "F"}, {"dropper", "D"}};
    for (const auto& [tool, letter] : tools) {
        const QString id = QString::fromLatin1(tool);
        QPixmap image = load_icon_safe(resource_dir + "/" + id + ".png", 32, QString::fromLatin1(letter));
        auto* button = new QPushButton;
        button->setIcon(image);
        button->setIconSize(QSize(32, 32));
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QPushButton::clicked, [this, id] { _set_tool(id); });
        layout->addWidget(button);
        toolbar_images[id] = image;
    }
    layout->addStretch(1);
    toolbar = strip;
    _outer_layout->insertWidget(0, strip);
}
