#pragma once

// SVG and SVGZ pictures as Open receives them: recognised by content and held to the file-size
// cap, then handed whole to the renderer process, which inflates SVGZ and runs the checks of
// svg_checks.h under its own limits before librsvg sees a byte.

#include <QByteArray>
#include <QString>

#include <optional>

#include "svg/common/svg_checks.h"
#include "svg/svg_problem.h"

namespace glimmer {

// The largest SVG or SVGZ file that is opened.
inline constexpr qint64 MAX_SVG_FILE_BYTES = 16LL * 1024 * 1024;

struct SvgInput {
    bool is_svg = false;  // false: the data is no SVG (whatever else it may be)
    QByteArray text;      // the file's bytes for the renderer (SVG, or SVGZ as it is), when is_svg and ok()
    std::optional<SvgProblem> problem;  // the refusal, when is_svg and not ok()
    bool ok() const { return !problem; }
};

// Recognises SVG and SVGZ (starts_like_svg) and holds it to MAX_SVG_FILE_BYTES.
SvgInput read_svg_input(const QByteArray& data);

// The "Open Error" sentence for a refusal of the checks. `line` and `column` place
// NotWellFormed; `name` is the entity that ExternalEntity and EntityOfEntities name.
QString svg_refusal_message(svg_checks::Refusal refusal, quint32 line, quint32 column, const QString& name);

}  // namespace glimmer
