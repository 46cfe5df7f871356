// The real dialogs behind the seam.
#include "app/dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>

#include "app/export_dialog.h"
#include "app/group_chooser.h"
#include "app/picture_preview.h"
#include "app/size_prompt.h"
#include "fileio/printable_text.h"

namespace glimmer {

Dialogs Dialogs::standard() {
    Dialogs d;
    d.open_file = [](QWidget* parent, const QString& title, const QString& filters, const QString& folder) {
        QFileDialog dialog(parent, title, folder, filters);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        PicturePreview::add_to(dialog);  // in Qt's own dialog; the platform's shows its own, if any
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    };
    d.save_file = [](QWidget* parent, const QString& title, const QString& filters, const QString& suffix,
                     const QString& proposed) {
        QFileDialog dialog(parent, title, QString(), filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        // The proposed name's ending chooses its filter ("logo.icns": macOS Icon).
        const QString ending = QStringLiteral("(*.%1)").arg(QFileInfo(proposed).suffix().toLower());
        for (const QString& filter : dialog.nameFilters())
            if (filter.contains(ending)) dialog.selectNameFilter(filter);
        // A name typed without an ending takes that of the chosen filter ("*.icns" -> icns).
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, suffix](const QString& filter) {
            const qsizetype star = filter.indexOf(QLatin1String("(*."));
            const qsizetype end = filter.indexOf(QLatin1Char(')'), star);
            const QString ending = star < 0 || end < 0 ? QString() : filter.mid(star + 3, end - star - 3);
            const bool plain = !ending.isEmpty() && !ending.contains(QLatin1Char(' ')) && ending != QLatin1String("*");
            dialog.setDefaultSuffix(plain ? ending : suffix);
        });
        if (!proposed.isEmpty()) {
            dialog.setDirectory(QFileInfo(proposed).absolutePath());
            dialog.selectFile(QFileInfo(proposed).fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    };
    d.choose_color = [](QWidget* parent) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(QColor(), parent);
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    d.choose_rgba = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, parent, QString(), QColorDialog::ShowAlphaChannel);
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    d.ask_integer = [](QWidget* parent, const QString& title, const QString& label, int min,
                       int max) -> std::optional<int> {
        SizePrompt prompt(parent, title, label, min, max);
        if (prompt.exec() != QDialog::Accepted) return std::nullopt;
        return prompt.value();
    };
    d.show_error = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::critical(parent, title, printable_text(text));
    };
    d.ask_unsaved = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        // Alt+S and Alt+D answer from the keyboard; Escape is Cancel.
        box.button(QMessageBox::Save)->setText(QCoreApplication::translate("glimmer::Dialogs", "&Save"));
        box.button(QMessageBox::Discard)->setText(QCoreApplication::translate("glimmer::Dialogs", "&Discard"));
        switch (box.exec()) {
            case QMessageBox::Save:
                return UnsavedAnswer::Save;
            case QMessageBox::Discard:
                return UnsavedAnswer::Discard;
            default:
                return UnsavedAnswer::Cancel;
        }
    };
    d.ask_size = [](QWidget* parent, const QString& title, const QString& label, const std::vector<int>& offered,
                    const std::set<int>& taken, int proposed, int min, int max) -> std::optional<int> {
        SidePrompt prompt(parent, title, label, offered, taken, min, max);
        prompt.propose(proposed);
        if (prompt.exec() != QDialog::Accepted) return std::nullopt;
        return prompt.value();
    };
    d.choose_group = choose_program_group;
    d.show_text = [](QWidget* parent, const QString& title, const QString& html) {
        QDialog dialog(parent);
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        auto* text = new QTextBrowser;
        text->setOpenExternalLinks(true);
        text->setHtml(html);
        layout->addWidget(text);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        // As large as the text asks (lines unbroken up to some 80 characters), within most of the screen;
        // the text scrolls beyond that.
        QTextDocument measure;
        measure.setDefaultFont(text->font());
        measure.setHtml(html);
        const qreal em = text->fontMetrics().averageCharWidth();
        measure.setTextWidth(std::min(measure.idealWidth(), 80 * em));
        const QSize wanted(qCeil(measure.idealWidth()) + 64, qCeil(measure.size().height()) + 96);
        const QSize room = dialog.screen() ? dialog.screen()->availableGeometry().size() * 4 / 5 : wanted;
        dialog.resize(wanted.expandedTo({360, 200}).boundedTo(room));
        dialog.exec();
    };
    d.ask_replace = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Question, title, printable_text(text), QMessageBox::NoButton, parent);
        QPushButton* replace =
            box.addButton(QCoreApplication::translate("glimmer::Dialogs", "&Replace"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(replace);
        box.setEscapeButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == replace;
    };
    d.choose_export = [](QWidget* parent, const ExportChoice& initial,
                         const ExportPreviewer& preview) -> std::optional<ExportChoice> {
        ExportDialog dialog(parent, initial, preview);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.choice();
    };
    return d;
}

}  // namespace glimmer
