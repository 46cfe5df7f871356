#pragma once

#include <QDialog>
#include <optional>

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

}  // namespace glimmer
