// Colour profiles: our checks of an ICC profile, then Little CMS, on any bytes. A profile is
// refused with a reason, or converts a row of every kind of pixel (RGB and RGBA) to sRGB
// without touching alpha; whatever is refused leaves the row as it was; the words said of it are
// one line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "colour/colour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    if (size == 0) return 0;  // no profile at all: sRGB
    ColourTag tag;
    tag.icc = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString problem = icc_profile_problem(tag.icc);
    if (size > size_t(kMaxColourProfileBytes) && problem.isEmpty()) std::abort();
    for (RowLayout layout : {RowLayout::Rgba8888, RowLayout::Rgb888}) {
        const SrgbConverter converter(tag, layout);
        const ColourOutcome& outcome = converter.outcome();
        if (!problem.isEmpty() && outcome.kind != ColourOutcome::Kind::Refused) std::abort();
        if (outcome.kind == ColourOutcome::Kind::Refused && outcome.problem.isEmpty()) std::abort();
        if (outcome.words().contains(QLatin1Char('\n'))) std::abort();
        const int bytes = layout == RowLayout::Rgba8888 ? 4 : 3;
        std::vector<uchar> row(256 * size_t(bytes)), out(row.size());
        for (size_t i = 0; i < row.size(); ++i) row[i] = uchar(i * 7);
        converter.convert(row.data(), out.data(), 256);
        for (int x = 0; x < 256; ++x)
            if (bytes == 4 && out[size_t(x) * 4 + 3] != row[size_t(x) * 4 + 3]) std::abort();
        if (!converter.converts() && out != row) std::abort();
    }
    return 0;
}
