// The BMP decoder by itself, without resampling (checking_sink.h says what is checked).
#include <cstdint>

#include "checking_sink.h"
#include "codecs/image_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return glimmer::fuzzing::check_decoder(data, size, glimmer::read_bmp_info, glimmer::decode_bmp);
}
