// The ICNS container with every element kind, without resampling: every image it gives is a
// whole RGBA picture within the limits, or it gives a reason and nothing; the listing agrees
// with the reader on whether the file can be walked at all; the checker finds an error in
// every file the reader refuses.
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
    if (!d.error.isEmpty() && std::none_of(findings.begin(), findings.end(), is_error)) std::abort();
    QString error;
    std::vector<IcnsEntryInfo> entries;
    const bool listed = list_icns_entries(bytes, &entries, &error);
    if (listed == !error.isEmpty()) std::abort();
    if (d.error.isEmpty() && !listed) std::abort();  // what the reader read, the listing walks
    return 0;
}
