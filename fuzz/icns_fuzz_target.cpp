// The ICNS container with every element kind, without resampling: every image it gives is a
// whole RGBA picture within the limits, or it gives a reason and nothing; the listing walks
// every file the reader reads whole; the checker finds an error in every file the reader
// refuses or reads only in part.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "codecs/sniff.h"
#include "decoded_images_check.h"
#include "icnsfile/icns.h"
#include "icnsfile/icns_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!starts_like_icns(bytes)) return 0;  // the container only; other formats have targets of their own
    const DecodedImages d = decode_icns(bytes);
    check_decoded_images(d);
    const std::vector<IcoFinding> findings = check_icns(bytes);
    const auto is_error = [](const IcoFinding& f) { return f.severity == IcoFinding::Severity::Error; };
    if ((!d.error.isEmpty() || !d.problems.empty()) && std::none_of(findings.begin(), findings.end(), is_error))
        std::abort();
    QString error;
    std::vector<IcnsEntryInfo> entries;
    const bool listed = list_icns_entries(bytes, &entries, &error);
    if (listed == !error.isEmpty()) std::abort();
    // What the reader read whole, the listing walks (a file cut short the reader reads as far
    // as it goes, and says so; the listing refuses it).
    if (d.error.isEmpty() && d.problems.empty() && !listed) std::abort();
    return 0;
}
