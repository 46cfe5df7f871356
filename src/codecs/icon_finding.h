#pragma once

// One finding of an icon file checker (ICO, CUR, ICNS): a line of the checker's report.

#include <QString>

namespace glimmer {

struct IcoFinding {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    QString message;  // without a full stop: "image 2 of 5 is a PNG image of 24 bits per pixel: ..."
    bool operator==(const IcoFinding&) const = default;
};

}  // namespace glimmer
