// The PNG decoder by itself, without resampling: the rows it delivers (checking_sink.h), the
// header it reports beforehand, and a reason whenever it fails.
#include <cstdint>
#include <cstdlib>

#include "checking_sink.h"
#include "icofile/image_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    PictureInfo info;
    QString info_error;
    const bool has_info = read_png_info(bytes, &info, &info_error);
    fuzzing::CheckingSink sink;
    QString error;
    const bool ok = decode_png(bytes, sink, &error);
    sink.check(ok);
    fuzzing::check_error(ok, error);
    // What the header promised is what arrives.
    if (ok && (!has_info || info.width != sink.format().width || info.height != sink.format().height ||
               info.layout != sink.format().layout))
        std::abort();
    return 0;
}
