// The checks that the SVG renderer process runs before librsvg (inflation of SVGZ, the DTD's
// entities, references, XInclude), alone: nothing is rendered. Shared by the libFuzzer target
// and the replay program, which runs it over fuzz/corpus-svg/.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "svg/common/svg_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace checks = glimmer::svg_checks;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string inflated;
    std::string_view text;
    const checks::Verdict verdict = checks::prepare(bytes, &inflated, &text);
    if (verdict.ok()) {
        // What passes is an SVG document: plain, or the text of an SVGZ.
        if (checks::find_root(text) != checks::Root::Svg) std::abort();
        if (text.data() != bytes.data() && text.data() != inflated.data()) std::abort();
        if (!verdict.name.empty()) std::abort();
    } else {
        if (verdict.refusal > checks::Refusal::Last) std::abort();
        // Only refusals about an entity name one, and a name comes from the text.
        const bool names =
            verdict.refusal == checks::Refusal::ExternalEntity || verdict.refusal == checks::Refusal::EntityOfEntities;
        if (!names && !verdict.name.empty()) std::abort();
        const std::string_view source = checks::is_gzip(bytes) ? std::string_view(inflated) : bytes;
        if (!verdict.name.empty() && source.find(verdict.name) == std::string_view::npos) std::abort();
    }
    // Plain text is checked the same way whether or not it comes through prepare().
    if (!checks::is_gzip(bytes)) {
        const checks::Verdict again = checks::check_text(bytes);
        if (again.refusal != verdict.refusal || again.name != verdict.name) std::abort();
    }
    return 0;
}
