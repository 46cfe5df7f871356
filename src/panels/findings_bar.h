#pragma once

#include <QFrame>
#include <QString>
#include <vector>

#include "icofile/ico_check.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace glimmer {

// The box above the canvas that lists what the checker found in the icon file just opened.
// It blocks nothing: the user reads it, or not, and closes it with its button; the next open
// replaces it, or hides it when that file has no finding. The checkers list at most
// MAX_FINDINGS_OF_A_KIND of each kind and a line that counts the others, so the box holds a
// few hundred lines at most, whatever the file.
class FindingsBar : public QFrame {
public:
    FindingsBar();

    // Shows `findings` about the file called `name`, one line each, errors first; hides the
    // box when there are none.
    void show_findings(const QString& name, const std::vector<IcoFinding>& findings);

    QLabel* heading = nullptr;       // "“NAME” has 1 error and 2 warnings:", counting every finding
    QPlainTextEdit* list = nullptr;  // "Error: …" and "Warning: …", one a line
    QToolButton* close_button = nullptr;
};

}  // namespace glimmer
