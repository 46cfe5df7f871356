// JPEG through libjpeg-turbo, read from memory.
//
// libjpeg reports errors through error_exit, which must not return: ours longjmps back to the
// function that called into the library. As in the PNG decoder, every function that sets a
// jump point keeps only trivially destructible locals; buffers live in decode_jpeg's frame.
//
// A progressive file may carry any number of scans, and each one costs a pass over every block
// of the components it covers, however few bytes it takes: a flat picture of 10000 × 10000
// with one 141-byte scan repeated a thousand times would keep the decoder busy for minutes.
// The progress monitor sees every scan before its data is decoded and stops the decoding once
// the scans go beyond anything a real picture has.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "codecs/image_decoders.h"
#include "codecs/limits.h"
#include "codecs/sniff.h"

namespace glimmer {

namespace {

// No real picture has more scans than this: encoders write about ten, and the finest scripts
// in use a few dozen.
constexpr int kMaxScans = 100;

// The decoding work that scans may take, counted per block of the picture (all components
// together): each scan costs kScanBlockCost for every block it covers, the measured cost of a
// block being about that of 35 coefficients, plus one for each coefficient of its spectral
// band. libjpeg's standard progressive script costs about 360 per block, a sequential file 99;
// the budget leaves twice the standard's room, and what it allows costs less than the rest of
// an ordinary decoding of a picture of that size (inverse transforms, colours, resampling).
constexpr qint64 kScanBlockCost = 35;
constexpr qint64 kScanWorkPerBlock = 768;

enum class Refusal { None, TooManyScans, TooMuchWork, Cancelled };

struct ErrorManager {
    jpeg_error_mgr mgr;  // first, so that the library's pointer is ours too
    std::jmp_buf jump;
    bool ran_out = false;  // the data ended before the picture did
    Refusal refusal = Refusal::None;
    char message[JMSG_LENGTH_MAX] = "";
};

// Counts the scans as the library reaches them and their work against the budget.
struct ScanBudget {
    jpeg_progress_mgr mgr{};  // first, so that the library's pointer is ours too
    int scans_seen = 0;
    qint64 work = 0;
    qint64 budget = 0;
    const RowSink* sink = nullptr;  // asked whether the open was cancelled
};

qint64 component_blocks(const jpeg_component_info& c) {
    return qint64(c.width_in_blocks) * qint64(c.height_in_blocks);
}

// Called before each row of blocks is decoded, and so before each new scan's first row.
void on_progress(j_common_ptr common) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* budget = reinterpret_cast<ScanBudget*>(cinfo->progress);
    // A cancelled open stops here too: a progressive file does most of its work before the
    // first row comes out.
    if (budget->sink && budget->sink->cancelled()) {
        reinterpret_cast<ErrorManager*>(cinfo->err)->refusal = Refusal::Cancelled;
        std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
    }
    if (cinfo->input_scan_number == budget->scans_seen) return;
    budget->scans_seen = cinfo->input_scan_number;
    const qint64 band = qint64(cinfo->Se) - qint64(cinfo->Ss) + 1;
    for (int i = 0; i < cinfo->comps_in_scan; ++i)
        budget->work += component_blocks(*cinfo->cur_comp_info[i]) * (kScanBlockCost + std::max<qint64>(band, 1));
    Refusal refusal = Refusal::None;
    if (budget->scans_seen > kMaxScans)
        refusal = Refusal::TooManyScans;
    else if (budget->work > budget->budget)
        refusal = Refusal::TooMuchWork;
    if (refusal == Refusal::None) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->refusal = refusal;
    std::longjmp(err->jump, 1);
}

void on_error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data that the library works around) stay off the console; running out of
// data is remembered, since libpeg fills the rest of the picture with grey and goes on.
void on_emit_message(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->ran_out = true;
}

void on_output_message(j_common_ptr) {}

// Owns the decompressor.
struct Decompressor {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    ScanBudget scans;
    bool created = false;
    Decompressor() {
        std::memset(&cinfo, 0, sizeof cinfo);
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = on_error_exit;
        err.mgr.emit_message = on_emit_message;
        err.mgr.output_message = on_output_message;
    }
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

bool read_header(Decompressor& d, const QByteArray& data) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    // The colour profile's pieces (APP2 "ICC_PROFILE"), kept as the file holds them: no more than
    // its own bytes.
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&d.cinfo, TRUE);
    // CMYK and YCCK come out as CMYK (converted below); everything else as RGB.
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    return true;
}

bool start(Decompressor& d) {
    if (setjmp(d.err.jump)) return false;
    qint64 blocks = 0;
    for (int i = 0; i < d.cinfo.num_components; ++i) blocks += component_blocks(d.cinfo.comp_info[i]);
    d.scans.budget = blocks * kScanWorkPerBlock;
    d.scans.mgr.progress_monitor = on_progress;
    d.cinfo.progress = &d.scans.mgr;
    jpeg_start_decompress(&d.cinfo);
    return true;
}

// CMYK rows to RGB. Adobe's writers store the channels inverted (0 is full ink); then each
// colour is C × K / 255, otherwise (255 − C) × (255 − K) / 255, rounded.
void cmyk_to_rgb(const uchar* in, uchar* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        const int k = inverted ? in[3] : 255 - in[3];
        for (int c = 0; c < 3; ++c) {
            const int v = inverted ? in[c] : 255 - in[c];
            out[c] = uchar((v * k + 127) / 255);
        }
    }
}

bool read_rows(Decompressor& d, uchar* scan, uchar* rgb, RowSink& sink) {
    if (setjmp(d.err.jump)) return false;
    const bool cmyk = d.cinfo.out_color_space == JCS_CMYK;
    const int width = int(d.cinfo.output_width);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const int y = int(d.cinfo.output_scanline);
        if (sink.cancelled()) return false;
        JSAMPROW rows[1] = {scan};
        if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) return false;
        if (d.err.ran_out) return false;
        if (cmyk) {
            cmyk_to_rgb(scan, rgb, width, d.cinfo.saw_Adobe_marker);
            sink.row(y, rgb);
        } else {
            sink.row(y, scan);
        }
    }
    return true;
}

// Why the library stopped: a refusal of ours, data that ended early, or the library's words.
bool failure(const ErrorManager& err, DecodeProblem* problem) {
    switch (err.refusal) {
        case Refusal::TooManyScans:
            return problem->fail(DecodeProblem::Kind::TooManyScans, QString::number(kMaxScans));
        case Refusal::TooMuchWork:
            return problem->fail(DecodeProblem::Kind::TooMuchWork);
        case Refusal::Cancelled:
        case Refusal::None:
            break;
    }
    if (err.ran_out) return problem->fail(DecodeProblem::Kind::EndsEarly);
    return problem->fail(DecodeProblem::Kind::Undecodable, QString::fromLatin1(err.message));
}

// The ICC profile of the APP2 markers: pieces numbered 1 to their count, each once, put together.
// Pieces that do not make a whole profile drop it.
void read_colour(const jpeg_decompress_struct& cinfo, ColourTag* tag) {
    static constexpr char kSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};
    constexpr unsigned kHeader = sizeof kSignature + 2;  // then the piece's number and the count
    std::vector<const jpeg_marker_struct*> pieces;
    int count = 0;
    for (const jpeg_marker_struct* m = cinfo.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 2 || m->data_length < kHeader ||
            std::memcmp(m->data, kSignature, sizeof kSignature) != 0)
            continue;
        const int number = m->data[12], of = m->data[13];
        if (count == 0) {
            count = of;
            pieces.assign(size_t(of), nullptr);
        }
        if (of != count || number < 1 || number > count || pieces[size_t(number - 1)]) {
            tag->dropped = ColourTag::Dropped::Incomplete;
            return;
        }
        pieces[size_t(number - 1)] = m;
    }
    if (count == 0) return;
    if (std::find(pieces.begin(), pieces.end(), nullptr) != pieces.end()) {
        tag->dropped = ColourTag::Dropped::Incomplete;
        return;
    }
    qint64 total = 0;
    for (const jpeg_marker_struct* m : pieces) total += m->data_length - kHeader;
    if (total > kMaxColourProfileBytes) {
        tag->dropped = ColourTag::Dropped::TooLarge;
        return;
    }
    for (const jpeg_marker_struct* m : pieces)
        tag->icc.append(reinterpret_cast<const char*>(m->data) + kHeader, qsizetype(m->data_length - kHeader));
}

bool open_header(const QByteArray& data, Decompressor& d, PictureInfo* info, DecodeProblem* problem,
                 qint64 budget = MAX_DECODED_PIXELS) {
    *problem = {};
    problem->format = QStringLiteral("JPEG");
    if (!starts_like_jpeg(data)) return problem->fail(DecodeProblem::Kind::NotThisFormat);
    if (!read_header(d, data)) return failure(d.err, problem);
    const qint64 w = d.cinfo.image_width, h = d.cinfo.image_height;
    info->width = int(w);
    info->height = int(h);
    info->layout = RowLayout::Rgb888;
    info->bits_per_pixel = 8 * d.cinfo.num_components;
    read_colour(d.cinfo, &info->colour);
    if (!acceptable_size(w, h, budget) || !plausible_pixels(w * h, data.size())) {
        problem->width = w;
        problem->height = h;
        return problem->fail(DecodeProblem::Kind::StreamTooLarge);
    }
    return true;
}

}  // namespace

bool read_jpeg_info(const QByteArray& data, PictureInfo* info, DecodeProblem* problem) {
    Decompressor d;
    return open_header(data, d, info, problem);
}

bool decode_jpeg(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget) {
    Decompressor d;
    PictureInfo info;
    if (!open_header(data, d, &info, problem, budget)) return false;
    d.scans.sink = &sink;
    if (!start(d)) return sink.cancelled() ? problem->fail(DecodeProblem::Kind::Declined) : failure(d.err, problem);
    const int channels = d.cinfo.output_components;
    if (int(d.cinfo.output_width) != info.width || int(d.cinfo.output_height) != info.height ||
        (channels != 3 && channels != 4))
        return problem->fail(DecodeProblem::Kind::Undecodable, QString::fromLatin1(d.err.message));
    if (!sink.begin({info.width, info.height, RowLayout::Rgb888, info.colour}))
        return problem->fail(DecodeProblem::Kind::Declined);
    std::vector<uchar> scan(size_t(info.width) * size_t(channels));
    std::vector<uchar> rgb(channels == 4 ? size_t(info.width) * 3 : 0);
    if (!read_rows(d, scan.data(), rgb.data(), sink))
        return sink.cancelled() ? problem->fail(DecodeProblem::Kind::Declined) : failure(d.err, problem);
    return true;
}

}  // namespace glimmer
