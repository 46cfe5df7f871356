#pragma once

#include <QDialog>
#include <optional>
#include <set>
#include <vector>

class QComboBox;
class QLineEdit;
class QDialogButtonBox;
class QPushButton;

namespace glimmer {

// Asks for a whole number between two bounds, both allowed. The field starts empty and takes
// any text; OK is enabled only while the text is a whole number within the bounds.
class SizePrompt : public QDialog {
public:
    SizePrompt(QWidget* parent, const QString& title, const QString& label, int min, int max);
    std::optional<int> value() const;
    QPushButton* ok_button() const;

    QLineEdit* field = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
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

    QComboBox* choice = nullptr;  // editable: its line edit takes typed sides
    QDialogButtonBox* buttons = nullptr;

private:
    std::set<int> taken_;
    int min_;
    int max_;
};

}  // namespace glimmer
