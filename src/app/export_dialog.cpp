// The Export dialog and the choice it remembers.
#include "app/export_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "export/export.h"

namespace glimmer {

namespace {

// Each call makes a new object over the same stored settings, so a group begun by one caller does
// not carry over to the next. QSettings cannot be copied; the return works because the object is
// built directly in the caller's variable.
QSettings export_settings() {
    return QSettings(QStringLiteral("Glimmerdraw"), QStringLiteral("Glimmerdraw"));
}

// The targets in a row of their own each, in the table's order, this many to a row.
constexpr int kTargetsPerRow = 5;

}  // namespace

// Keeps the table's order. The names are the same strings that key target_boxes in the dialog and
// that ExportChoice::remember() stores, so renaming a target in the table orphans a remembered
// choice of it.
QStringList default_export_targets() {
    QStringList targets;
    for (const ExportTargetInfo& info : EXPORT_TARGETS)
        if (info.target != ExportTarget::Png) targets << QString::fromLatin1(info.name);
    return targets;
}

// Starts from a default ExportChoice and overlays what was stored. The keys and the group must
// match those in remember(), since a mismatch would not fail but quietly give the fallback.
ExportChoice ExportChoice::remembered() {
    QSettings settings = export_settings();
    ExportChoice choice;
    settings.beginGroup(QStringLiteral("export"));
    // Tells "nothing stored yet" from "stored with no targets". Without the test a first run would
    // replace the default targets with an empty list.
    if (settings.contains(QStringLiteral("targets")))
        choice.targets = settings.value(QStringLiteral("targets")).toStringList();
    choice.folder = settings.value(QStringLiteral("folder")).toString();
    choice.name = settings.value(QStringLiteral("name")).toString();
    // A missing or malformed colour gives an invalid QColor, and the default background then
    // stays.
    const QColor background(settings.value(QStringLiteral("background")).toString());
    if (background.isValid()) choice.background = background;
    choice.macos_inset = settings.value(QStringLiteral("macos_inset"), false).toBool();
    choice.iconset = settings.value(QStringLiteral("iconset"), false).toBool();
    choice.svg_favicon = settings.value(QStringLiteral("svg_favicon"), false).toBool();
    choice.tray_from_mono = settings.value(QStringLiteral("tray_from_mono"), false).toBool();
    return choice;
}

void ExportChoice::remember() const {
    QSettings settings = export_settings();
    settings.beginGroup(QStringLiteral("export"));
    settings.setValue(QStringLiteral("targets"), targets);
    settings.setValue(QStringLiteral("folder"), folder);
    settings.setValue(QStringLiteral("name"), name);
    // HexRgb writes #rrggbb without alpha, so a translucent colour would come back opaque.
    settings.setValue(QStringLiteral("background"), background.name(QColor::HexRgb));
    settings.setValue(QStringLiteral("macos_inset"), macos_inset);
    settings.setValue(QStringLiteral("iconset"), iconset);
    settings.setValue(QStringLiteral("svg_favicon"), svg_favicon);
    settings.setValue(QStringLiteral("tray_from_mono"), tray_from_mono);
}

// Builds the widgets from the initial choice, then wires them so that any change ends in
// update_preview(). That function reads every field through choice(), so nothing may trigger it
// until all the widgets exist. Nothing here calls remember(): keeping the choice is left to the
// caller.
ExportDialog::ExportDialog(QWidget* parent, const ExportChoice& initial, ExportPreviewer preview)
    : QDialog(parent), background_(initial.background), preview_(std::move(preview)) {
    setWindowTitle(QCoreApplication::translate("glimmer::ExportDialog", "Export"));
    auto* layout = new QVBoxLayout(this);

    auto* targets = new QGridLayout;
    int column = 0;
    for (const ExportTargetInfo& info : EXPORT_TARGETS) {
        const QString name = QString::fromLatin1(info.name);
        auto* box = new QCheckBox(export_target_label(info.target));
        box->setChecked(initial.targets.contains(name));
        // Connected after setChecked() on purpose: the other way round, a box that starts checked
        // would run update_preview() while folder_field and the later widgets are still null.
        connect(box, &QCheckBox::toggled, this, [this] { update_preview(); });
        target_boxes[name] = box;
        // The counter runs on over the whole table and is split into row and column: with five to
        // a row, the box with index 7 lands in row 1, column 2.
        targets->addWidget(box, column / kTargetsPerRow, column % kTargetsPerRow);
        ++column;
    }
    // The empty column after the last box takes the spare width, which keeps the boxes together at
    // the left.
    targets->setColumnStretch(kTargetsPerRow, 1);

    auto* form = new QFormLayout;
    form->addRow(QCoreApplication::translate("glimmer::ExportDialog", "Targets:"), targets);
    folder_field = new QLineEdit(initial.folder);
    browse_button = new QPushButton(QCoreApplication::translate("glimmer::ExportDialog", "Browse..."));
    // A cancelled folder dialog returns an empty string, and the typed folder then stays. A chosen
    // one needs no explicit refresh, because setText() emits textChanged, which is connected to
    // update_preview() below.
    connect(browse_button, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QCoreApplication::translate("glimmer::ExportDialog", "Export to Folder"), folder_field->text());
        if (!folder.isEmpty()) folder_field->setText(folder);
    });
    auto* folder_row = new QHBoxLayout;
    folder_row->addWidget(folder_field, 1);
    folder_row->addWidget(browse_button);
    form->addRow(QCoreApplication::translate("glimmer::ExportDialog", "Folder:"), folder_row);
    name_field = new QLineEdit(initial.name);
    form->addRow(QCoreApplication::translate("glimmer::ExportDialog", "Name:"), name_field);
    background_button = new QPushButton;
    // An invalid colour means the picker was cancelled. background_ is a plain member with no
    // change signal, so the button and the preview have to be refreshed by hand here.
    connect(background_button, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(
            background_, this, QCoreApplication::translate("glimmer::ExportDialog", "Background"));
        if (!chosen.isValid()) return;
        background_ = chosen;
        show_background();
        update_preview();
    });
    form->addRow(QCoreApplication::translate("glimmer::ExportDialog", "Background:"), background_button);
    inset_box = new QCheckBox(
        QCoreApplication::translate("glimmer::ExportDialog", "Inset the art to Apple's grid (824 of 1024)"));
    inset_box->setChecked(initial.macos_inset);
    iconset_box = new QCheckBox(QCoreApplication::translate("glimmer::ExportDialog", "Also write an .iconset folder"));
    iconset_box->setChecked(initial.iconset);
    auto* macos = new QVBoxLayout;
    macos->addWidget(inset_box);
    macos->addWidget(iconset_box);
    form->addRow(QCoreApplication::translate("glimmer::ExportDialog", "macOS:"), macos);
    svg_favicon_box = new QCheckBox(
        QCoreApplication::translate("glimmer::ExportDialog", "Link icon.svg even when the 16 or 32 is drawn by hand"));
    svg_favicon_box->setToolTip(QCoreApplication::translate(
        "glimmer::ExportDialog",
        "Browsers that read SVG icons then show icon.svg instead of the hand-drawn small sizes."));
    svg_favicon_box->setChecked(initial.svg_favicon);
    form->addRow(QCoreApplication::translate("glimmer::ExportDialog", "Web:"), svg_favicon_box);
    tray_mono_box = new QCheckBox(
        QCoreApplication::translate("glimmer::ExportDialog", "Make the Windows notification-area icon of Mono"));
    tray_mono_box->setToolTip(QCoreApplication::translate(
        "glimmer::ExportDialog", "Otherwise of the art, in colour. The menu-bar templates are always Mono."));
    tray_mono_box->setChecked(initial.tray_from_mono);
    form->addRow(QCoreApplication::translate("glimmer::ExportDialog", "Tray:"), tray_mono_box);
    layout->addLayout(form);
    for (QLineEdit* field : {folder_field, name_field})
        connect(field, &QLineEdit::textChanged, this, [this] { update_preview(); });
    for (QCheckBox* box : {inset_box, iconset_box, svg_favicon_box, tray_mono_box})
        connect(box, &QCheckBox::toggled, this, [this] { update_preview(); });

    preview_label = new QLabel;
    // With the default automatic format, a preview text that looks like markup would be rendered
    // as rich text instead of shown literally.
    preview_label->setTextFormat(Qt::PlainText);
    preview_label->setWordWrap(true);
    preview_label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    preview_label->setMargin(6);
    preview_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(preview_label, 1);

    buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    export_button = buttons->addButton(QCoreApplication::translate("glimmer::ExportDialog", "Export"),
                                       QDialogButtonBox::AcceptRole);
    // Enter in a text field presses Export, but does nothing while update_preview() has the button
    // disabled.
    export_button->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // These come last because together they use nearly every widget built above. The previewer can
    // already be called here, before the constructor returns, so whatever it relies on must be
    // ready by then.
    show_background();
    update_preview();
}

// Reads the widgets afresh on each call, so it holds the current state even before the dialog is
// accepted. Targets come out in the table's order whatever the initial order was, and an initial
// name that the table lacks is dropped.
ExportChoice ExportDialog::choice() const {
    ExportChoice c;
    // A new ExportChoice may start with default targets, which would otherwise be added to the
    // checked ones.
    c.targets.clear();
    for (const ExportTargetInfo& info : EXPORT_TARGETS)
        if (target_boxes.at(QString::fromLatin1(info.name))->isChecked()) c.targets << QString::fromLatin1(info.name);
    c.folder = folder_field->text().trimmed();
    c.name = name_field->text().trimmed();
    c.background = background_;
    c.macos_inset = inset_box->isChecked();
    c.iconset = iconset_box->isChecked();
    c.svg_favicon = svg_favicon_box->isChecked();
    c.tray_from_mono = tray_mono_box->isChecked();
    return c;
}

// Must follow every change of background_, as the button's text and swatch are copies of it.
void ExportDialog::show_background() {
    background_button->setText(background_.name(QColor::HexRgb));
    QPixmap swatch(16, 16);
    swatch.fill(background_);
    background_button->setIcon(QIcon(swatch));
}

// The checks run in order, so with neither a target nor a folder the message is about targets. The
// previewer is called only with at least one target and a folder that is not blank: choice()
// trims, so a folder of spaces counts as empty. The name is not checked here and may reach the
// previewer empty.
void ExportDialog::update_preview() {
    const ExportChoice c = choice();
    ExportPreview shown;
    if (c.targets.isEmpty())
        shown = {QCoreApplication::translate("glimmer::ExportDialog", "Choose at least one target."), false};
    else if (c.folder.isEmpty())
        shown = {QCoreApplication::translate("glimmer::ExportDialog", "Choose a folder."), false};
    else
        shown = preview_(c);
    preview_label->setText(shown.text);
    // The previewer's verdict decides whether Export can be pressed, so a choice it rejects cannot
    // be accepted through the button.
    export_button->setEnabled(shown.ok);
}

}  // namespace glimmer
