#pragma once

#include <QDialog>
#include <optional>
#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QDialogButtonBox;
class QPushButton;

namespace glimmer {

// Asks for a whole number between two bounds, both allowed. The field starts empty and takes
// any text; OK is enabled only while the text is a whole number within the bounds, and while
// it is not, a line under the field says why ("24 is less than 32, the least allowed.").
class SizePrompt : public QDialog {
public:
    SizePrompt(QWidget* parent, const QString& title, const QString& label, int min, int max);
    std::optional<int> value() const;
    QPushButton* ok_button() const;

    QLineEdit* field = nullptr;
    QLabel* reason = nullptr;  // why OK is disabled; empty while the field is empty or valid
    QDialogButtonBox* buttons = nullptr;

private:
    void refresh();

    int min_;
    int max_;
};

// Asks for a frame side: a list of common sizes to pick from, and a field that takes any
// whole number between the bounds. OK is enabled only for a side within the bounds that is
// not in `taken` (the sizes the document already has).
class SidePrompt : public QDialog {
public:
    SidePrompt(QWidget* parent, const QString& title, const QString& label, const std::vector<int>& offered,
               const std::set<int>& taken, int min, int max);
    std::optional<int> value() const;
    QPushButton* ok_button() const;
    // `side` is chosen at first, when it is offered.
    void propose(int side);

    QComboBox* choice = nullptr;  // editable: its line edit takes typed sides
    QLabel* reason = nullptr;     // why OK is disabled, as in SizePrompt
    QDialogButtonBox* buttons = nullptr;

private:
    void refresh();

    std::set<int> taken_;
    int min_;
    int max_;
};

}  // namespace glimmer
