// The real dialogs behind the seam.
#include "app/dialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/size_prompt.h"
#include "icofile/printable_text.h"

namespace glimmer {

Dialogs Dialogs::standard() {
    Dialogs d;
    d.open_file = [](QWidget* parent, const QString& title, const QString& filters) {
        return QFileDialog::getOpenFileName(parent, title, QString(), filters);
    };
    d.save_file = [](QWidget* parent, const QString& title, const QString& filters, const QString& suffix) {
        QFileDialog dialog(parent, title, QString(), filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    };
    d.choose_color = [](QWidget* parent) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(QColor(), parent);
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
        box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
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
                    const std::set<int>& taken, int min, int max) -> std::optional<int> {
        SidePrompt prompt(parent, title, label, offered, taken, min, max);
        if (prompt.exec() != QDialog::Accepted) return std::nullopt;
        return prompt.value();
    };
    return d;
}

SizePrompt::SizePrompt(QWidget* parent, const QString& title, const QString& label, int min, int max)
    : QDialog(parent), min_(min), max_(max) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label));
    field = new QLineEdit;  // starts empty; any text may be typed, only a valid number is returned
    layout->addWidget(field);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    ok_button()->setEnabled(false);
    connect(field, &QLineEdit::textChanged, this, [this] { ok_button()->setEnabled(value().has_value()); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (value()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QPushButton* SizePrompt::ok_button() const {
    return buttons->button(QDialogButtonBox::Ok);
}

std::optional<int> SizePrompt::value() const {
    bool ok = false;
    const int v = field->text().trimmed().toInt(&ok);
    if (!ok || v < min_ || v > max_) return std::nullopt;
    return v;
}

SidePrompt::SidePrompt(QWidget* parent, const QString& title, const QString& label, const std::vector<int>& offered,
                       const std::set<int>& taken, int min, int max)
    : QDialog(parent), taken_(taken), min_(min), max_(max) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label));
    choice = new QComboBox;
    choice->setEditable(true);
    choice->setInsertPolicy(QComboBox::NoInsert);
    for (int side : offered)
        if (!taken.count(side)) choice->addItem(QString::number(side));
    choice->setCurrentIndex(choice->count() > 0 ? 0 : -1);
    layout->addWidget(choice);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    auto refresh = [this] { ok_button()->setEnabled(value().has_value()); };
    connect(choice, &QComboBox::currentTextChanged, this, refresh);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (value()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refresh();
}

QPushButton* SidePrompt::ok_button() const {
    return buttons->button(QDialogButtonBox::Ok);
}

std::optional<int> SidePrompt::value() const {
    bool ok = false;
    const int v = choice->currentText().trimmed().toInt(&ok);
    if (!ok || v < min_ || v > max_ || taken_.count(v)) return std::nullopt;
    return v;
}

}  // namespace glimmer
