#pragma once

// The walks over the three kinds of file that hold resources, each giving the same list: every
// resource of the types that hold icons and cursors, with its name, language and bytes.

#include <QString>
#include <vector>

#include "codecs/byte_view.h"
#include "winres/winres.h"

namespace glimmer::winres {

struct FoundResource {
    quint16 type = 0;
    ResourceId name;
    quint16 language = 0;
    ByteView data;
    // The bytes of the resource that are its own: an NE file pads each resource to its
    // alignment, and a group's own count of its image's bytes tells where the image ends.
    qint64 padding_allowed = 0;
};

// What a walk found, and what it could not read.
struct Walk {
    ProgramKind kind = ProgramKind::Pe32;
    std::vector<FoundResource> resources;
    std::vector<QString> problems;
    qint64 entries = 0;  // read so far, against kMaxResourceEntries

    // Counts one more entry; false (and a problem said once) once the budget is spent.
    bool take_entry();
    void problem(const QString& what);

private:
    bool over_budget_ = false;
};

// The resource types that the walks keep: those of icons, cursors and their groups.
bool wanted_type(quint16 type);

// Each walk fills `walk` from the whole file `file`; the problem when the file is not of its
// kind or its resource table cannot be found.
Result<void, ProgramProblem> walk_pe(const ByteView& file, qint64 pe_header, Walk* walk);
Result<void, ProgramProblem> walk_ne(const ByteView& file, qint64 ne_header, Walk* walk);
Result<void, ProgramProblem> walk_res(const ByteView& file, Walk* walk);

// A name of at most kMaxResourceNameLength UTF-16 units from `units` units at `at`.
QString utf16_name(const ByteView& bytes, qint64 at, qint64 units);

}  // namespace glimmer::winres
