#pragma once

// Opening the icons inside a Windows program, library or resource file: its groups, what a
// chooser shows of each, and a chosen group opened as the icon or cursor file it makes.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <stop_token>
#include <vector>

#include "winres/winres.h"

namespace glimmer {

struct OpenResult;
enum class FrameScope;

// What a chooser shows of one group.
struct ProgramGroupChoice {
    size_t group = 0;  // in resources.groups
    QString label;     // "icon 7", "cursor “HAND”", with the language where the name comes in several
    QString sizes;     // its images' sizes, largest first: "48 × 48, 32 × 32, 16 × 16"
    QImage thumb32;    // the group's picture at 32 × 32 and 48 × 48 (Format_RGBA8888); null when
    QImage thumb48;    // it has none that can be read (or the thumbnails' budget is spent)
    // An icon or cursor group with an image in the file (an animated one is an ANI file, which
    // opens as a file of its own).
    bool openable = false;
};

struct OpenedProgram {
    Result<ProgramResources, ProgramProblem> resources = ProgramProblem{};
    std::vector<ProgramGroupChoice> choices;  // one per group, in the groups' order
};

// The groups of the program `data` (already sniffed as one) and, with `thumbnails`, each one's
// pictures at 32 and 48, decoded from its richest images of those sides (else the nearest
// larger, else the largest) within MAX_DECODED_PIXELS for the whole file. Stops making
// thumbnails once `cancel` is requested.
std::shared_ptr<const OpenedProgram> open_program(const QByteArray& data, bool thumbnails, std::stop_token cancel = {});

// The words of a program's open before a group is chosen: "The file holds 12 icon groups:
// choose one." (or why it holds none that opens).
QString program_choice_words(const OpenedProgram& program);

// The open of a program's bytes before a group is chosen: `program` holds its groups (with their
// thumbnails for FrameScope::All) and `error` says to choose one (program_choice_words).
OpenResult open_program_choice(const QByteArray& data, FrameScope scope, std::stop_token cancel);

// Group `index` of `program` opened as the ICO or CUR file it makes, as open_frames opens such
// a file (with the checker's findings for FrameScope::All); a failure names the group.
OpenResult open_program_group(const OpenedProgram& program, size_t index, FrameScope scope);

// The label of a group, as the chooser and the command line show it: "icon 7", "icon “FOLDER”",
// with " (1031)" where its name comes in several languages in `program`.
QString icon_group_label(const ProgramResources& program, size_t index);

}  // namespace glimmer
