// The PNG decoder by itself, without resampling (checking_sink.h says what is checked), from
// memory and from a file read in pieces: both must agree, row for row. The file is read the way
// big pictures are (png_threaded.h) whatever its size, where it is of that kind.
#include <QBuffer>
#include <cstdint>
#include <cstdlib>

#include "checking_sink.h"
#include "codecs/image_decoders.h"
#include "codecs/png_threaded.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    png_threaded_pixels() = 0;
    fuzzing::check_decoder(data, size, read_png_info, decode_png);

    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzzing::CheckingSink from_memory, from_file;
    DecodeProblem problem;
    const bool memory_ok = decode_png(bytes, from_memory, &problem);
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    const bool file_ok = decode_png_file(file, from_file, &problem);
    from_file.check(file_ok);
    if (file_ok != memory_ok) std::abort();
    if (file_ok && from_file.digest() != from_memory.digest()) std::abort();
    return 0;
}
