// The floor under a PNG open: zlib's own inflate of the file's IDAT data, nothing else.
// Reads the PNG, joins its IDAT chunks, inflates them into a reused buffer and prints the
// milliseconds the inflate took (three decimals) and the bytes it gave.
// Usage: glimmerdraw_zlib_floor FILE.png
#include <zlib.h>

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool idat_data(const std::vector<unsigned char>& png, std::vector<unsigned char>* out) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return false;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = be32(&png[at]);
        if (length > png.size() - at - 12) return false;
        if (std::equal(png.begin() + at + 4, png.begin() + at + 8, "IDAT"))
            out->insert(out->end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    return !out->empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> idat;
    if (!idat_data(png, &idat)) {
        std::fprintf(stderr, "%s: no PNG with IDAT data\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> buffer(1 << 20);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 1;
    const auto start = std::chrono::steady_clock::now();
    z.next_in = idat.data();
    z.avail_in = static_cast<uInt>(idat.size());
    unsigned long long produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        produced += buffer.size() - z.avail_out;
    }
    const auto end = std::chrono::steady_clock::now();
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        std::fprintf(stderr, "%s: inflate failed (%d)\n", argv[1], status);
        return 1;
    }
    std::printf("%.3f %llu\n", std::chrono::duration<double, std::milli>(end - start).count(), produced);
    return 0;
}
