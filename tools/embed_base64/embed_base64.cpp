// Build-time helper: writes a C++ header that carries files as standard base64 text.
//
//   glimmer_embed_base64 OUT.h NAMESPACE NAME=FILE [NAME=FILE ...]
//
// Each NAME becomes `inline constexpr char NAME[]` (the base64 text followed by a NUL) and
// `inline constexpr std::size_t NAME_size` (the text's length without the NUL). The text is
// written as a brace list of characters rather than one string literal, which some compilers
// limit to 64 KiB.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string base64(const std::vector<unsigned char>& data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i + 1 == data.size()) {
        const unsigned v = data[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.h NAMESPACE NAME=FILE...\n", argv[0]);
        return 2;
    }
    std::ostringstream header;
    header << "// Generated at build time by glimmer_embed_base64. Do not edit.\n#pragma once\n\n#include <cstddef>\n\n"
           << "namespace " << argv[2] << " {\n";
    for (int a = 3; a < argc; ++a) {
        const std::string arg = argv[a];
        const auto eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "bad argument: %s\n", argv[a]);
            return 2;
        }
        const std::string name = arg.substr(0, eq);
        const std::string path = arg.substr(eq + 1);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string text = base64(data);
        header << "\ninline constexpr std::size_t " << name << "_size = " << text.size() << ";\n"
               << "inline constexpr char " << name << "[] = {";
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i % 24 == 0) header << "\n   ";
            header << " '" << text[i] << "',";
        }
        header << "\n    '\\0'};\n";
    }
    header << "\n}  // namespace " << argv[2] << "\n";

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << header.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
