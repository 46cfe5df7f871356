// The ICO/CUR container with every entry (bitmaps of every kind, PNG entries), without
// resampling: every image it gives is a whole RGBA picture within the limits, or it gives a
// reason and nothing; the listing gives entries or a reason; the checker gives findings, and
// what it fixes has no error left.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "codecs/sniff.h"
#include "decoded_images_check.h"
#include "icofile/ico.h"
#include "icofile/ico_check.h"
#include "open_save/open_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!starts_like_ico(bytes)) return 0;  // the container only; other formats have targets of their own
    const DecodedImages d = decode_image_data(bytes);
    check_decoded_images(d);
    const Result<std::vector<IcoEntryInfo>, IcoProblem> listed = list_ico_entries(bytes);
    if (listed ? listed->empty() : listed.problem().describe().isEmpty()) std::abort();
    const std::vector<IcoEntryInfo> entries = listed ? *listed : std::vector<IcoEntryInfo>();
    // Where both succeed they agree on the number of entries: the reader's images and those it
    // left out. (The listing may refuse what the decoder reads: it takes a too-large
    // bytes-in-resource for damage, the decoder goes by the entry's own header.)
    if (d.is_ico && d.error.isEmpty() && !entries.empty() && entries.size() != d.images.size() + d.problems.size())
        std::abort();
    // The checker finds something or nothing, each finding in words; what the listing refuses
    // (a directory cut short, an entry outside the file) and whatever the reader cannot read
    // are errors.
    const std::vector<IcoFinding> findings = check_ico(bytes);
    for (const IcoFinding& f : findings)
        if (f.message.isEmpty()) std::abort();
    const bool any_error = std::any_of(findings.begin(), findings.end(),
                                       [](const IcoFinding& f) { return f.severity == IcoFinding::Severity::Error; });
    if ((!listed || !d.ok() || !d.problems.empty()) && !any_error) std::abort();
    // A fixed file has no error left.
    std::vector<QString> dropped;
    const Result<QByteArray, IcoProblem> fixed = fix_ico(bytes, &dropped);
    if (fixed && fixed->isEmpty()) std::abort();
    if (!fixed && fixed.problem().describe().isEmpty()) std::abort();
    if (fixed)
        for (const IcoFinding& f : check_ico(*fixed))
            if (f.severity == IcoFinding::Severity::Error) std::abort();
    return 0;
}
