#pragma once

// The chooser of a program's icon and cursor groups, shown when a Windows program, library or
// resource file is opened: one row per group with its pictures at 32 and 48, its name or id and
// its sizes. Groups that cannot open (animated ones) are shown but cannot be chosen.

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "open_save/open_program.h"

class QListWidget;
class QPushButton;

namespace glimmer {

class GroupChooser : public QDialog {
public:
    GroupChooser(QWidget* parent, const QString& file, const std::vector<ProgramGroupChoice>& choices);
    // The chosen row (an index into the choices), or nothing.
    std::optional<size_t> chosen() const;

    QListWidget* list = nullptr;
    QPushButton* open_button = nullptr;
};

// The chosen group's index into `choices`, or nothing when cancelled.
std::optional<size_t> choose_program_group(QWidget* parent, const QString& file,
                                           const std::vector<ProgramGroupChoice>& choices);

}  // namespace glimmer
