// PNG through libpng, read from memory.
//
// libpng reports errors by longjmp: every function below that calls into libpng sets its own
// jump point and keeps only trivially destructible locals, so that a jump skips no destructor.
// Whatever owns memory (the row buffers, libpng's own structures) lives in decode_png's frame,
// which a jump never leaves.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "codecs/byte_view.h"
#include "codecs/image_decoders.h"
#include "codecs/limits.h"
#include "codecs/png_format.h"
#include "codecs/png_threaded.h"
#include "codecs/sniff.h"

namespace glimmer {

namespace {

// libpng keeps ancillary chunks that decompress (iCCP, zTXt, iTXt) within this much memory.
constexpr png_alloc_size_t kChunkMemoryLimit = 8 * 1024 * 1024;

// Where libpng's bytes come from: the data in memory, or a file read in pieces into `window`.
struct Source {
    const uchar* data = nullptr;
    size_t size = 0;  // of the data, or of the file
    size_t at = 0;
    QIODevice* file = nullptr;
    std::vector<uchar> window;
    size_t window_at = 0, window_end = 0;
    bool ran_out = false;    // libpng asked for bytes past the end of the data
    char message[128] = "";  // libpng's own words for the last error
    QByteArray iccp;         // the first iCCP chunk's data, as stored (compressed)
};

// Every chunk that libpng hands over unread: the iCCP chunk is kept as it is, to be inflated and
// checked by us (libpng's own checks would drop a profile without a word); the others are dropped.
int on_chunk(png_structp png, png_unknown_chunkp chunk) {
    auto* src = static_cast<Source*>(png_get_user_chunk_ptr(png));
    if (std::memcmp(chunk->name, "iCCP", 4) == 0 && src->iccp.isEmpty() && chunk->size > 0)
        src->iccp = QByteArray(reinterpret_cast<const char*>(chunk->data), qsizetype(chunk->size));
    return 1;
}

// Pieces of a file read at a time: big enough that the reads cost nothing beside inflating.
constexpr size_t kFileWindow = 256 * 1024;

// From the file: false when it ends (or fails) before `length` bytes.
bool read_from_file(Source* src, uchar* out, size_t length) {
    while (length > 0) {
        if (src->window_at == src->window_end) {
            const qint64 n = src->file->read(reinterpret_cast<char*>(src->window.data()), qint64(src->window.size()));
            if (n <= 0) return false;
            src->window_at = 0;
            src->window_end = size_t(n);
        }
        const size_t take = std::min(length, src->window_end - src->window_at);
        std::memcpy(out, src->window.data() + src->window_at, take);
        src->window_at += take;
        out += take;
        length -= take;
    }
    return true;
}

void read_bytes(png_structp png, png_bytep out, size_t length) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (src->file) {
        if (read_from_file(src, out, length)) return;
    } else if (length <= src->size - src->at) {
        std::memcpy(out, src->data + src->at, length);
        src->at += length;
        return;
    }
    src->ran_out = true;
    png_error(png, "the data ends early");
}

void on_error(png_structp png, png_const_charp message) {
    auto* src = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}  // benign problems stay off the console

// Owns libpng's read and info structures.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source src;
    explicit Reader(const QByteArray& data) {
        src.data = reinterpret_cast<const uchar*>(data.constData());
        src.size = size_t(data.size());
        create();
    }
    explicit Reader(QIODevice& file) {
        src.file = &file;
        src.size = size_t(std::max<qint64>(file.size(), 0));
        src.window.resize(std::clamp<size_t>(src.size, 4096, kFileWindow));  // no more than a small file needs
        create();
    }
    void create() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, on_error, on_warning);
        if (png) info = png_create_info_struct(png);
        if (png && info) {
            png_set_read_fn(png, &src, read_bytes);
            png_set_chunk_malloc_max(png, kChunkMemoryLimit);
            // Only IHDR, PLTE, tRNS, IDAT and IEND matter to the picture, and the chunks that say
            // what its colours are (iCCP, sRGB, gAMA, cHRM); every other chunk (text, times,
            // suggested palettes) is skipped unread.
            png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
            static constexpr png_byte kColourChunks[] = {'s', 'R', 'G', 'B', 0,   'g', 'A', 'M',
                                                         'A', 0,   'c', 'H', 'R', 'M', 0};
            static constexpr png_byte kProfileChunk[] = {'i', 'C', 'C', 'P', 0};
            png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kColourChunks, 3);
            png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kProfileChunk, 1);
            png_set_read_user_chunk_fn(png, &src, on_chunk);
            // Damaged pixel data is still caught by the CRC-32 of every IDAT chunk, which
            // libpng checks; the zlib stream's own Adler-32 over the same bytes would add a
            // twentieth to the time of a big picture.
            png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        }
    }
    ~Reader() { png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    bool ok() const { return png && info; }
};

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = 0;
    int interlace = 0;
    bool has_trns = false;
    size_t rowbytes = 0;  // after the transformations
    int passes = 1;
    ColourTag colour;
};

// An iCCP chunk's profile: after its name (1 to 79 bytes and a 0) and its compression method (0,
// zlib), inflated into at most kMaxColourProfileBytes.
void inflate_profile(const QByteArray& chunk, ColourTag* tag) {
    const qsizetype name_end = chunk.indexOf('\0');
    if (name_end < 1 || name_end > 79 || name_end + 2 > chunk.size() || chunk[name_end + 1] != 0) {
        tag->dropped = ColourTag::Dropped::Undecodable;
        return;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        tag->dropped = ColourTag::Dropped::Undecodable;
        return;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData() + name_end + 2));
    z.avail_in = uInt(chunk.size() - name_end - 2);
    QByteArray out;
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() > kMaxColourProfileBytes) break;
        const qsizetype at = out.size();
        out.resize(at + 64 * 1024);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        z.avail_out = 64 * 1024;
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(at + 64 * 1024 - qsizetype(z.avail_out));
    }
    inflateEnd(&z);
    if (out.size() > kMaxColourProfileBytes)
        tag->dropped = ColourTag::Dropped::TooLarge;
    else if (status != Z_STREAM_END)
        tag->dropped = ColourTag::Dropped::Undecodable;
    else
        tag->icc = out;
}

// What the colour chunks say. None of libpng's getters reports an error, so no jump point is set
// and the profile may be inflated here.
void read_colour(Reader& r, Header* h) {
    if (!r.src.iccp.isEmpty()) inflate_profile(r.src.iccp, &h->colour);
    int intent = 0;
    h->colour.srgb = png_get_sRGB(r.png, r.info, &intent) != 0;
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(r.png, r.info, &gamma) && gamma > 0) h->colour.gamma = gamma / 100000.0;
    ColourTag& c = h->colour;
    c.has_chromaticities = png_get_cHRM(r.png, r.info, &c.white[0], &c.white[1], &c.red[0], &c.red[1], &c.green[0],
                                        &c.green[1], &c.blue[0], &c.blue[1]) != 0;
}

// Reads up to the first IDAT and sets the transformations that give 8-bit RGB or RGBA.
bool read_header(Reader& r, Header* h) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_info(r.png, r.info);
    png_get_IHDR(r.png, r.info, &h->width, &h->height, &h->bit_depth, &h->color_type, &h->interlace, nullptr, nullptr);
    h->has_trns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    // Palette to RGB, grey below 8 bits to 8, and a transparency chunk (of any colour type)
    // to an alpha channel; then 16 bits to 8 by rounding, (v * 255 + 32767) / 65535, which
    // is libpng's scaling (not its stripping of the low byte); grey to RGB. Gamma is left alone.
    png_set_expand(r.png);
    png_set_scale_16(r.png);
    png_set_gray_to_rgb(r.png);
    h->passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    h->rowbytes = png_get_rowbytes(r.png, r.info);
    return true;
}

// Rows straight to the sink, one buffer reused; a cancelled sink stops the reading.
bool read_rows_direct(Reader& r, const Header& h, uchar* row, RowSink& sink) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    for (png_uint_32 y = 0; y < h.height; ++y) {
        if (sink.cancelled()) return false;
        png_read_row(r.png, row, nullptr);
        sink.row(int(y), row);
    }
    return true;
}

// Interlaced pictures fill every row over seven passes: the whole picture is read first.
bool read_rows_interlaced(Reader& r, const Header& h, uchar* pixels, const RowSink& sink) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    for (int pass = 0; pass < h.passes; ++pass)
        for (png_uint_32 y = 0; y < h.height; ++y) {
            if (sink.cancelled()) return false;
            png_read_row(r.png, pixels + size_t(y) * h.rowbytes, nullptr);
        }
    return true;
}

// Walks the chunk lengths: true when an IEND chunk lies wholly inside the data.
bool reaches_iend(const QByteArray& data) {
    const ByteView v(data);
    qint64 at = sizeof png::kSignature;
    quint32 length = 0;
    while (v.u32_be(at, &length)) {
        if (!v.has(at + 4, 4)) return false;
        const qint64 end = at + 12 + qint64(length);
        if (std::memcmp(v.data() + at + 4, "IEND", 4) == 0) return end <= v.size();
        at = end;
    }
    return false;
}

// libpng stopped: the data ended early, or libpng's own words say why.
bool stopped(const Source& src, DecodeProblem* problem) {
    return src.ran_out ? problem->fail(DecodeProblem::Kind::EndsEarly)
                       : problem->fail(DecodeProblem::Kind::Undecodable, QString::fromLatin1(src.message));
}

bool info_from_header(const QByteArray& data, qint64 data_size, const Header& h, PictureInfo* info,
                      DecodeProblem* problem, qint64 budget = MAX_DECODED_PIXELS) {
    const bool alpha = (h.color_type & PNG_COLOR_MASK_ALPHA) || h.has_trns;
    info->width = int(std::min<png_uint_32>(h.width, 0x7fffffff));
    info->height = int(std::min<png_uint_32>(h.height, 0x7fffffff));
    info->layout = alpha ? RowLayout::Rgba8888 : RowLayout::Rgb888;
    info->bits_per_pixel = png::bits_per_pixel(h.color_type, h.bit_depth);
    info->colour = h.colour;
    if (!acceptable_size(h.width, h.height, budget) ||
        !plausible_pixels(qint64(h.width) * h.height, data_size, info->bits_per_pixel)) {
        // A cut-off file claims its full size: say what is really wrong with it.
        if (!reaches_iend(data)) return problem->fail(DecodeProblem::Kind::EndsEarly);
        problem->width = h.width;
        problem->height = h.height;
        return problem->fail(DecodeProblem::Kind::StreamTooLarge);
    }
    return true;
}

bool read_header_of(Reader& r, Header* h, DecodeProblem* problem) {
    if (!r.ok()) return problem->fail(DecodeProblem::Kind::NotEnoughMemory);
    if (!read_header(r, h)) return stopped(r.src, problem);
    read_colour(r, h);
    return true;
}

bool open_header(const QByteArray& data, Reader& r, Header* h, DecodeProblem* problem) {
    if (!starts_like_png(data)) return problem->fail(DecodeProblem::Kind::NotThisFormat);
    return read_header_of(r, h, problem);
}

// Every problem of this decoder names the format.
void png_problem(DecodeProblem* problem) {
    *problem = {};
    problem->format = QStringLiteral("PNG");
}

}  // namespace

bool read_png_info(const QByteArray& data, PictureInfo* info, DecodeProblem* problem) {
    png_problem(problem);
    Reader r(data);
    Header h;
    if (!open_header(data, r, &h, problem)) return false;
    return info_from_header(data, data.size(), h, info, problem);
}

namespace {

bool decode_rows(Reader& r, const Header& h, const PictureInfo& info, RowSink& sink, DecodeProblem* problem) {
    const size_t expected = size_t(info.width) * (info.layout == RowLayout::Rgba8888 ? 4 : 3);
    if (h.rowbytes != expected)  // a transformation libpng could not apply
        return problem->fail(DecodeProblem::Kind::Undecodable, QString::fromLatin1(r.src.message));
    if (!sink.begin({info.width, info.height, info.layout, info.colour}))
        return problem->fail(DecodeProblem::Kind::Declined);
    bool ok = false;
    if (h.passes > 1) {
        std::vector<uchar> pixels(h.rowbytes * h.height);
        ok = read_rows_interlaced(r, h, pixels.data(), sink);
        if (ok)
            for (int y = 0; y < info.height; ++y) sink.row(y, pixels.data() + size_t(y) * h.rowbytes);
    } else {
        std::vector<uchar> row(h.rowbytes);
        ok = read_rows_direct(r, h, row.data(), sink);
    }
    if (ok) return true;
    return sink.cancelled() ? problem->fail(DecodeProblem::Kind::Declined) : stopped(r.src, problem);
}

}  // namespace

bool decode_png(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget) {
    png_problem(problem);
    Reader r(data);
    Header h;
    PictureInfo info;
    if (!open_header(data, r, &h, problem) || !info_from_header(data, data.size(), h, &info, problem, budget))
        return false;
    return decode_rows(r, h, info, sink, problem);
}

bool decode_png_file(QIODevice& file, RowSink& sink, DecodeProblem* problem, qint64 budget) {
    png_problem(problem);
    // A big picture of the common kind: its image data inflated beside the rows' work.
    if (const ThreadedPng threaded = decode_png_threaded(file, sink, problem); threaded != ThreadedPng::NotForIt)
        return threaded == ThreadedPng::Done;
    if (!file.seek(0)) return problem->fail(DecodeProblem::Kind::Unreadable);
    Reader r(file);
    Header h;
    PictureInfo info;
    // A refusal's words need the whole data (is the file cut off, or does it claim too much?):
    // that case is left to decode_png.
    if (!read_header_of(r, &h, problem) ||
        !info_from_header(QByteArray(), qint64(r.src.size), h, &info, problem, budget))
        return false;
    return decode_rows(r, h, info, sink, problem);
}

}  // namespace glimmer
