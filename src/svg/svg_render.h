#pragma once

// Rendering SVG text into square frames in a separate process of our own
// (glimmerdraw-svg-render, beside the running program), so that no fault of the renderer can
// reach the editor: the process runs under an address-space limit, a processor-time limit and
// a wall-clock limit after which it is killed, and its answer is read as untrusted bytes.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

#include "result/result.h"
#include "svg/svg_problem.h"

namespace glimmer {

struct SvgRendererSettings {
    std::optional<QString> program;  // none: glimmerdraw-svg-render beside the running program
    int time_limit_ms = 5000;        // wall clock, then the process is killed
    qint64 address_space = 1LL << 30;
};

// The settings every render uses; tests point them at stand-in programs.
SvgRendererSettings& svg_renderer_settings();

// One Format_RGBA8888 square per requested side.
using SvgFrames = std::map<int, QImage>;

// Renders an SVG or SVGZ file's bytes (see read_svg_input) at each side of `sides` (1 to 1024):
// the picture fitted whole and centred in the square, on full transparency, straight alpha.
// What the renderer's checks refuse comes back as a Checked problem (worded by
// svg_refusal_message). Waits in a local event loop of the calling thread. Once `cancel` is
// requested the renderer is killed and the result is the Cancelled problem.
Result<SvgFrames, SvgProblem> render_svg(const QByteArray& svg_text, const std::vector<int>& sides,
                                         std::stop_token cancel = {});

// Reads the renderer's answer to a request for `sides`: exactly those frames in that order,
// every byte accounted for; the problem otherwise.
Result<SvgFrames, SvgProblem> parse_svg_answer(const QByteArray& answer, const std::vector<int>& sides);

}  // namespace glimmer
