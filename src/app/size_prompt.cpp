#include "app/size_prompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimmer {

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
