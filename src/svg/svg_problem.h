#pragma once

// Why an SVG picture was not opened or rendered, as a kind and the facts its sentence needs.
// describe() is the one place that words them (svg_refusal_message words the checks' refusals).

#include <QString>

#include "svg/common/svg_checks.h"

namespace glimmer {

struct SvgProblem {
    enum class Kind {
        FileTooLarge,      // beyond MAX_SVG_FILE_BYTES
        Checked,           // the renderer's checks refused `refusal` at `line`, `column`, of entity `name`
        Refused,           // the renderer could not read it: `detail`, its own words
        AnswerUnreadable,  // the renderer's answer is not what was asked for
        OutOfMemory,       // a frame of the answer cannot be held
        Cancelled,
        TooMuchAsked,    // too many sides or too much text for one request
        SideOutOfRange,  // `number`: no side between 1 and the renderer's largest
        NotInstalled,    // the renderer is not beside the program
        NotStarted,      // `detail`: why the process did not start
        TimedOut,        // after `number` ms of the wall clock
        Crashed,         // it crashed or ran out of its `number` bytes of address space
        Failed,          // it ended with exit status `number`
    };
    Kind kind = Kind::AnswerUnreadable;
    qint64 number = 0;
    QString detail;
    svg_checks::Refusal refusal = svg_checks::Refusal::None;
    quint32 line = 0, column = 0;
    QString name;

    static SvgProblem of(Kind kind) { return {kind, 0, {}, svg_checks::Refusal::None, 0, 0, {}}; }
    static SvgProblem counting(Kind kind, qint64 number) {
        return {kind, number, {}, svg_checks::Refusal::None, 0, 0, {}};
    }
    static SvgProblem said(Kind kind, QString detail) {
        return {kind, 0, std::move(detail), svg_checks::Refusal::None, 0, 0, {}};
    }
    static SvgProblem checked(svg_checks::Refusal refusal, quint32 line, quint32 column, QString name) {
        return {Kind::Checked, 0, {}, refusal, line, column, std::move(name)};
    }

    QString describe() const;
};

}  // namespace glimmer
