// The chooser of a program's groups.
#include "app/group_chooser.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimmer {

namespace {

// The two thumbnails side by side on one transparent strip, 48 high, the 32 centred on it.
QPixmap thumbnails(const ProgramGroupChoice& c) {
    // The strip is 88 wide whatever the choice has: a null thumbnail leaves its place transparent,
    // so the other picture keeps its position from row to row.
    QPixmap strip(32 + 8 + 48, 48);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    if (!c.thumb32.isNull()) p.drawImage(QPoint(0, 8), c.thumb32);
    // x = 40 is the 32 of the first thumbnail plus the gap of 8.
    if (!c.thumb48.isNull()) p.drawImage(QPoint(40, 0), c.thumb48);
    return strip;
}

}  // namespace

GroupChooser::GroupChooser(QWidget* parent, const QString& file, const std::vector<ProgramGroupChoice>& choices)
    : QDialog(parent) {
    setWindowTitle(QCoreApplication::translate("glimmer::GroupChooser", "Open Icon from %1").arg(file));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        QCoreApplication::translate("glimmer::GroupChooser", "“%1” holds these icons and cursors. Choose one to open:")
            .arg(file));
    // Without this the label would guess the format, and a file name that looks like markup would
    // be rendered instead of shown as it is.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    list = new QListWidget;
    // The same size as the strip from thumbnails(), so that the icons are not scaled down.
    list->setIconSize(QSize(32 + 8 + 48, 48));
    list->setUniformItemSizes(true);
    for (const ProgramGroupChoice& c : choices) {
        QString text = c.label;
        if (!c.sizes.isEmpty()) text += QStringLiteral("\n") + c.sizes;
        if (!c.openable)
            text += QCoreApplication::translate("glimmer::GroupChooser",
                                                "\n(an ANI file: extract it with glimmerdraw-ico --extract)");
        // Given the list as parent, the item is appended to it and owned by it. One item per
        // choice, in order, is what lets chosen() return the row as an index into `choices`.
        auto* item = new QListWidgetItem(QIcon(thumbnails(c)), text, list);
        // The row stays visible but cannot be picked; chosen() and the double click test the
        // enabled flag.
        if (!c.openable) item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    open_button = buttons->button(QDialogButtonBox::Open);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item->flags() & Qt::ItemIsEnabled) accept();
    });
    connect(list, &QListWidget::currentRowChanged, this, [this] { open_button->setEnabled(chosen().has_value()); });
    // The first openable row starts as the current one: with choices {not openable, openable}, row
    // 1.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->flags() & Qt::ItemIsEnabled) {
            list->setCurrentRow(row);
            break;
        }
    // Needed where the loop selected nothing, in an empty list or one with no openable row: no row
    // change has then set the button.
    open_button->setEnabled(chosen().has_value());
    resize(460, 420);
}

// An index into the constructor's `choices`, or nothing when no row is current (-1) or the current
// one is disabled.
std::optional<size_t> GroupChooser::chosen() const {
    const int row = list->currentRow();
    if (row < 0 || !(list->item(row)->flags() & Qt::ItemIsEnabled)) return std::nullopt;
    return size_t(row);
}

std::optional<size_t> choose_program_group(QWidget* parent, const QString& file,
                                           const std::vector<ProgramGroupChoice>& choices) {
    GroupChooser chooser(parent, file, choices);
    // Blocks in a modal loop until the dialog closes; Cancel, Escape and closing the window all
    // give nothing.
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.chosen();
}

}  // namespace glimmer
