#include "panels/open_status.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace glimmer {

OpenStatus::OpenStatus() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel;
    label->setTextFormat(Qt::PlainText);  // a file's name is no markup
    auto* busy = new QProgressBar;
    busy->setRange(0, 0);  // no measure of the work: the bar just moves
    busy->setTextVisible(false);
    busy->setFixedWidth(100);
    cancel_button = new QPushButton(QCoreApplication::translate("glimmer::OpenStatus", "Cancel"));
    cancel_button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(cancel_button, &QPushButton::clicked, [this] {
        if (on_cancel) on_cancel();
    });
    layout->addWidget(label);
    layout->addWidget(busy);
    layout->addWidget(cancel_button);
    hide();
}

void OpenStatus::show_opening(const QString& file_name) {
    label->setText(QCoreApplication::translate("glimmer::OpenStatus", "Opening %1…").arg(file_name));
    show();
}

}  // namespace glimmer
