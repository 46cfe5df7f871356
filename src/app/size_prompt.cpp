/*
 * Two dialogs that turn typed text into a number within bounds. In both, each change of the text
 * runs refresh(), which enables OK from value() and writes the reason line. value() parses the
 * text anew on every call, so no parsed number is stored that could fall out of step with the
 * field. SidePrompt also refuses sides that are taken.
 */
#include "app/size_prompt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "result/problem.h"

namespace glimmer {

namespace {

// Why `text` is no whole number from `min` to `max`; empty when it is one, or empty itself.
QString why_not(const QString& text, int min, int max) {
    const QString typed = text.trimmed();
    // An empty field gives no reason although value() has nothing to return: the dialog can open
    // with OK disabled and no complaint.
    if (typed.isEmpty()) return {};
    bool ok = false;
    // Wider than the int that value() parses, so that a number too big for int still gets the
    // fitting reason: with a maximum of 256, 3000000000 "is more than 256" here, while toInt()
    // simply fails there.
    const qlonglong v = typed.toLongLong(&ok);
    if (!ok)
        return QCoreApplication::translate("glimmer::SizePrompt", "Type a whole number from %1 to %2.")
            .arg(min)
            .arg(max);
    if (v < min)
        return QCoreApplication::translate("glimmer::SizePrompt", "%1 is less than %2, the least allowed.")
            .arg(v)
            .arg(min);
    if (v > max)
        return QCoreApplication::translate("glimmer::SizePrompt", "%1 is more than %2, the most allowed.")
            .arg(v)
            .arg(max);
    return {};
}

QLabel* reason_label() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(0xa0, 0x10, 0x10));
    label->setPalette(colours);
    return label;
}

}  // namespace

SizePrompt::SizePrompt(QWidget* parent, const QString& title, const QString& label, int min, int max)
    : QDialog(parent), min_(min), max_(max) {
    setWindowTitle(title);
    // The layout belongs to the dialog, so widgets added to it become the dialog's children and
    // are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label));
    field = new QLineEdit;  // starts empty; any text may be typed, only a valid number is returned
    layout->addWidget(field);
    reason = reason_label();
    layout->addWidget(reason);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // OK closes the dialog only when there is a value, so a caller may read value() after an
        // accepted OK.
        if (value()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Sets the first state by hand, as no text has changed yet; it uses the field, the reason and
    // the buttons, so all three must exist by now.
    refresh();
}

void SizePrompt::refresh() {
    ok_button()->setEnabled(value().has_value());
    reason->setText(why_not(field->text(), min_, max_));
}

QPushButton* SizePrompt::ok_button() const {
    return buttons->button(QDialogButtonBox::Ok);
}

std::optional<int> SizePrompt::value() const {
    bool ok = false;
    // Trimmed as in why_not(), so " 48 " counts as 48 in both; empty text and int overflow leave
    // `ok` false.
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
    // Without this, pressing Enter on a typed side would add it to the list.
    choice->setInsertPolicy(QComboBox::NoInsert);
    for (int side : offered)
        if (!taken.count(side)) choice->addItem(QString::number(side));
    // With every offered side taken the list is empty and nothing is chosen; a side can still be
    // typed.
    choice->setCurrentIndex(choice->count() > 0 ? 0 : -1);
    layout->addWidget(choice);
    reason = reason_label();
    layout->addWidget(reason);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(choice, &QComboBox::currentTextChanged, this, [this] { refresh(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (value()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refresh();
}

void SidePrompt::refresh() {
    ok_button()->setEnabled(value().has_value());
    QString why = why_not(choice->currentText(), min_, max_);
    bool ok = false;
    const int v = choice->currentText().trimmed().toInt(&ok);
    // The bounds are judged first, so "taken" is reported only for a side that is otherwise valid.
    // `ok` matters for empty text, which has no reason either and must not be looked up as 0.
    if (why.isEmpty() && ok && taken_.count(v)) why = Problem::about_side(Problem::Kind::FrameExists, v).describe();
    reason->setText(why);
}

void SidePrompt::propose(int side) {
    // Matches the whole text, so 16 does not find "160". A side that is taken or was not offered
    // is not in the list, and the choice stays as it was.
    const int at = choice->findText(QString::number(side));
    if (at >= 0) choice->setCurrentIndex(at);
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
