// Big PNG pictures with their image data inflated on a thread of its own, by ISA-L's inflate
// (more than twice zlib's speed, and as zlib it takes its input and gives its output piece by
// piece, so the picture is never whole in memory).
//
// The reading follows libpng's as decode_png uses it (rows only, png_read_end never called):
// the chunks before the image data are skipped unread but for their lengths; each IDAT
// chunk's CRC is checked at its end; after the last row, the zlib stream is read to its end
// (through further IDAT chunks, each CRC checked, a chunk of another type there being "not
// enough image data"; damage there ignored, as libpng takes it for a benign error) and the rest
// of the chunk it ends in is read and its CRC checked.
#include "codecs/png_threaded.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <QByteArray>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "codecs/byte_view.h"
#include "codecs/limits.h"
#include "codecs/png_format.h"

namespace glimmer {

qint64& png_threaded_pixels() {
    static qint64 pixels = 2'000'000;
    return pixels;
}

namespace {

constexpr size_t kBlockBytes = 256 * 1024;  // inflated data handed over at a time
constexpr size_t kBlocksInFlight = 4;       // at most this many wait, or are being filled
constexpr size_t kReadBytes = 256 * 1024;   // compressed data read at a time

// libpng's limit on a chunk's data, as our reader sets it (png_set_chunk_malloc_max), and its
// allowance for IDAT chunks, which it raises to what the picture's rows could take.
constexpr quint64 kChunkBytes = 8 * 1024 * 1024;
quint64 idat_limit(quint64 width, quint64 height, int channels) {
    quint64 row = width * quint64(channels) + 1;
    quint64 limit = height > 0xffffffffu / row ? 0x7fffffffu : height * row;
    row = std::min<quint64>(row, 32566);
    limit += 6 + 5 * (limit / row + 1);
    return std::max(kChunkBytes, std::min<quint64>(limit, 0x7fffffffu));
}

// Chunk types are four ASCII letters.
bool is_chunk_type(const uchar* type) {
    for (int i = 0; i < 4; ++i)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z'))) return false;
    return true;
}

quint32 png_be32(const uchar* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// How the inflating thread ended.
enum class Outcome {
    Running,
    Done,           // the stream ended and the chunk it ended in was read, its CRC right
    FileEnded,      // the file ended early
    CrcError,       // an IDAT chunk's CRC does not match
    NotEnoughData,  // the IDAT chunks ended before the stream did
    Damaged,        // zlib says the stream is damaged (`message`)
    Stopped,        // the rows' thread wanted no more
};

struct Block {
    std::array<uchar, kBlockBytes> bytes;
    size_t used = 0;
};

// The inflated data, from the inflating thread to the rows' thread.
class Pipe {
public:
    Pipe() {
        for (size_t i = 0; i < kBlocksInFlight; ++i) free_.push_back(std::make_unique<Block>());
    }
    // The inflating thread: an empty block to fill; null once the rows' thread stopped.
    std::unique_ptr<Block> empty() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !free_.empty() || stopped_; });
        if (stopped_) return nullptr;
        std::unique_ptr<Block> block = std::move(free_.front());
        free_.pop_front();
        block->used = 0;
        return block;
    }
    void fill(std::unique_ptr<Block> block) {
        {
            std::lock_guard lock(mutex_);
            full_.push_back(std::move(block));
        }
        changed_.notify_all();
    }
    void finish(Outcome outcome, const QString& message = {}) {
        {
            std::lock_guard lock(mutex_);
            outcome_ = outcome;
            message_ = message;
        }
        changed_.notify_all();
    }
    // The rows' thread: the next full block; null when there is none and there will be none.
    std::unique_ptr<Block> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !full_.empty() || outcome_ != Outcome::Running; });
        if (full_.empty()) return nullptr;
        std::unique_ptr<Block> block = std::move(full_.front());
        full_.pop_front();
        return block;
    }
    void give_back(std::unique_ptr<Block> block) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(block));
        }
        changed_.notify_all();
    }
    // The rows' thread has every row (or wants no more rows): the data left is inflated into
    // nothing, to its end.
    void rows_done() {
        rows_done_ = true;
        changed_.notify_all();
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }
    bool rows_are_done() const { return rows_done_; }
    Outcome wait_for_end(QString* message) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return outcome_ != Outcome::Running; });
        *message = message_;
        return outcome_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Block>> free_, full_;
    Outcome outcome_ = Outcome::Running;
    QString message_;
    bool stopped_ = false;
    std::atomic<bool> rows_done_ = false;
};

// The inflating thread: from the first IDAT chunk's data (of `first_length` bytes, the chunk's
// header read) to the stream's end.
class Inflater {
public:
    Inflater(QIODevice& file, quint32 first_length, quint64 idat_limit, Pipe& pipe)
        : file_(file), left_(first_length), limit_(idat_limit), pipe_(pipe) {}

    void run() {
        auto state = std::make_unique<inflate_state>();
        isal_inflate_init(state.get());
        const Outcome outcome = inflate_all(*state);
        pipe_.finish(outcome, message_);
    }

private:
    // Reads exactly `n` bytes; false when the file ends first.
    bool read(uchar* out, qint64 n) {
        while (n > 0) {
            const qint64 got = file_.read(reinterpret_cast<char*>(out), n);
            if (got <= 0) return false;
            out += got;
            n -= got;
        }
        return true;
    }

    // The current chunk's CRC, read after its data; then the next chunk's header, which must
    // be an IDAT's. False with the outcome set otherwise.
    bool next_chunk(Outcome* outcome) {
        uchar trailer[12];
        if (!read(trailer, 4)) return (*outcome = Outcome::FileEnded), false;
        if (png_be32(trailer) != quint32(crc_)) return (*outcome = Outcome::CrcError), false;
        if (!read(trailer + 4, 8)) return (*outcome = Outcome::FileEnded), false;
        if (std::memcmp(trailer + 8, "IDAT", 4) != 0) return (*outcome = Outcome::NotEnoughData), false;
        left_ = png_be32(trailer + 4);
        if (left_ > 0x7fffffffu || left_ > limit_) {
            message_ = QStringLiteral("chunk data is too large");
            return (*outcome = Outcome::Damaged), false;
        }
        crc_ = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
        return true;
    }

    // The zlib stream: its two-byte header checked as zlib checks it (deflate, a window of at
    // most 32 kB, no preset dictionary), the deflate data inflated by ISA-L with that window,
    // then its four-byte Adler-32, which is taken but not compared (libpng is told not to).
    Outcome inflate_all(inflate_state& state) {
        crc_ = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
        std::vector<uchar> input(kReadBytes);
        std::vector<uchar> discard(64 * 1024);
        uchar header[2];
        int header_got = 0, trailer_left = 4;
        bool deflate_done = false;
        std::unique_ptr<Block> block = pipe_.empty();
        if (!block) return Outcome::Stopped;
        const auto flush = [&] {
            if (block && block->used > 0) pipe_.fill(std::move(block));
        };
        for (;;) {
            if (left_ == 0) {
                Outcome outcome;
                if (!next_chunk(&outcome)) {
                    flush();
                    return outcome;
                }
                continue;
            }
            const qint64 take = qint64(std::min<quint64>(left_, input.size()));
            if (!read(input.data(), take)) {
                flush();
                return Outcome::FileEnded;
            }
            crc_ = crc32(crc_, input.data(), uInt(take));
            left_ -= quint32(take);
            uchar* in = input.data();
            quint32 available = quint32(take);
            while (header_got < 2 && available > 0) {
                header[header_got++] = *in++;
                --available;
                if (header_got == 2) {
                    const int method = header[0] & 0x0f, window = (header[0] >> 4) + 8;
                    if (method != 8 || window > 15 || (header[0] * 256 + header[1]) % 31 != 0 || (header[1] & 0x20)) {
                        flush();
                        message_ = QStringLiteral("the image data has no zlib header it can be read by");
                        return Outcome::Damaged;
                    }
                    state.hist_bits = uint16_t(window);
                }
            }
            state.next_in = in;
            state.avail_in = available;
            // Until the input is taken and the output not full (when it is, ISA-L may hold more
            // output of the input it has taken).
            while (!deflate_done) {
                const bool swallowing = pipe_.rows_are_done();
                if (swallowing) {
                    state.next_out = discard.data();
                    state.avail_out = uint32_t(discard.size());
                } else {
                    state.next_out = block->bytes.data() + block->used;
                    state.avail_out = uint32_t(kBlockBytes - block->used);
                }
                const int status = isal_inflate(&state);
                if (!swallowing) {
                    block->used = kBlockBytes - state.avail_out;
                    if (block->used == kBlockBytes) {
                        pipe_.fill(std::move(block));
                        block = pipe_.empty();
                        if (!block) return Outcome::Stopped;
                    }
                }
                if (status < 0) {
                    if (swallowing) return finish_chunk();  // damage after the last row: benign to libpng
                    flush();
                    message_ = QStringLiteral("the image data is damaged (%1)").arg(status);
                    return Outcome::Damaged;
                }
                if (state.block_state == ISAL_BLOCK_FINISH) {
                    // The whole bytes ISA-L read past the deflate data are the trailer's.
                    trailer_left -= std::min(trailer_left, int(state.read_in_length / 8));
                    deflate_done = true;
                } else if (state.avail_in == 0 && state.avail_out > 0)
                    break;  // wants more input
            }
            if (deflate_done) {
                const quint32 trailer = std::min<quint32>(quint32(trailer_left), state.avail_in);
                trailer_left -= int(trailer);
                if (trailer_left == 0) {
                    flush();
                    return finish_chunk();
                }
            }
        }
    }

    // The rest of the chunk the stream ended in, and its CRC.
    Outcome finish_chunk() {
        std::vector<uchar> rest(std::min<quint32>(left_, kReadBytes));
        while (left_ > 0) {
            const qint64 take = qint64(std::min<quint64>(left_, rest.size()));
            if (!read(rest.data(), take)) return Outcome::FileEnded;
            crc_ = crc32(crc_, rest.data(), uInt(take));
            left_ -= quint32(take);
        }
        uchar stored[4];
        if (!read(stored, 4)) return Outcome::FileEnded;
        return png_be32(stored) == quint32(crc_) ? Outcome::Done : Outcome::CrcError;
    }

    QIODevice& file_;
    quint32 left_;  // of the current chunk's data
    quint64 limit_;
    uLong crc_ = 0;
    Pipe& pipe_;
    QString message_;
};

// The value PNG's Paeth filter predicts from the pixels left (a), above (b) and above-left (c).
inline int paeth_predicted(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filter of one row in place (`row` without its filter byte), from the row above.
template <int bpp>
bool unfilter(int type, uchar* row, const uchar* above, size_t n) {
    switch (type) {
        case 0:
            return true;
        case 1:
            for (size_t i = bpp; i < n; ++i) row[i] = uchar(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) row[i] = uchar(row[i] + above[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bpp; ++i) row[i] = uchar(row[i] + (above[i] >> 1));
            for (size_t i = bpp; i < n; ++i) row[i] = uchar(row[i] + ((row[i - bpp] + above[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < bpp; ++i) row[i] = uchar(row[i] + above[i]);
            for (size_t i = bpp; i < n; ++i)
                row[i] = uchar(row[i] + paeth_predicted(row[i - bpp], above[i], above[i - bpp]));
            return true;
        default:
            return false;
    }
}

}  // namespace

ThreadedPng decode_png_threaded(QIODevice& file, RowSink& sink, DecodeProblem* problem) {
    // The signature, IHDR and the chunks before the first IDAT, here.
    uchar head[33];
    if (!file.seek(0) || file.read(reinterpret_cast<char*>(head), sizeof head) != qint64(sizeof head))
        return ThreadedPng::NotForIt;
    const QByteArray start(reinterpret_cast<const char*>(head), sizeof head);
    png::Ihdr ihdr;
    if (!png::read_ihdr(ByteView(start), &ihdr) || png_be32(head + 8) != 13 || head[26] != 0 || head[27] != 0 ||
        head[28] != 0 || ihdr.bit_depth != 8 || (ihdr.color_type != 2 && ihdr.color_type != 6) ||
        png_be32(head + 29) != crc32(0, head + 12, 17))
        return ThreadedPng::NotForIt;
    const qint64 width = ihdr.width, height = ihdr.height;
    const int bpp = ihdr.color_type == 6 ? 4 : 3;
    if (width * height < png_threaded_pixels() || !acceptable_size(width, height) ||
        !plausible_pixels(width * height, file.size(), 8 * bpp))
        return ThreadedPng::NotForIt;  // libpng's path says why, or reads it alone
    quint32 first_length = 0;
    for (int chunks = 0;; ++chunks) {
        uchar header[8];
        if (chunks > 1000 || file.read(reinterpret_cast<char*>(header), 8) != 8) return ThreadedPng::NotForIt;
        const quint32 length = png_be32(header);
        // What libpng would refuse, libpng says.
        if (!is_chunk_type(header + 4)) return ThreadedPng::NotForIt;
        if (std::memcmp(header + 4, "IDAT", 4) == 0) {
            if (length > idat_limit(quint64(width), quint64(height), bpp)) return ThreadedPng::NotForIt;
            first_length = length;
            break;
        }
        if (length > kChunkBytes) return ThreadedPng::NotForIt;
        // Ancillary chunks are skipped; a critical one, or transparency of a colour, is
        // libpng's to read.
        const bool ancillary = header[4] & 0x20;
        if (!ancillary || std::memcmp(header + 4, "tRNS", 4) == 0) return ThreadedPng::NotForIt;
        if (!file.seek(file.pos() + qint64(length) + 4)) return ThreadedPng::NotForIt;
    }
    if (!sink.begin({int(width), int(height), bpp == 4 ? RowLayout::Rgba8888 : RowLayout::Rgb888})) {
        problem->fail(DecodeProblem::Kind::Declined);
        return ThreadedPng::Failed;
    }

    Pipe pipe;
    Inflater inflater(file, first_length, idat_limit(quint64(width), quint64(height), bpp), pipe);
    std::thread inflating([&] { inflater.run(); });
    const size_t stride = size_t(width) * size_t(bpp);
    std::vector<uchar> rows(2 * (stride + 1));
    uchar* current = rows.data();
    uchar* above = rows.data() + stride + 1;
    std::memset(above, 0, stride + 1);
    size_t filled = 0;  // bytes of the current row (its filter byte first)
    qint64 y = 0;
    bool bad_filter = false, cancelled = false;
    while (y < height && !bad_filter && !cancelled) {
        std::unique_ptr<Block> block = pipe.next();
        if (!block) break;
        size_t at = 0;
        while (at < block->used && y < height) {
            const size_t take = std::min(block->used - at, stride + 1 - filled);
            std::memcpy(current + filled, block->bytes.data() + at, take);
            filled += take;
            at += take;
            if (filled < stride + 1) break;
            const bool ok = bpp == 4 ? unfilter<4>(current[0], current + 1, above + 1, stride)
                                     : unfilter<3>(current[0], current + 1, above + 1, stride);
            if (!ok) {
                bad_filter = true;
                break;
            }
            if (sink.cancelled()) {
                cancelled = true;
                break;
            }
            sink.row(int(y), current + 1);
            std::swap(current, above);
            filled = 0;
            ++y;
        }
        pipe.give_back(std::move(block));
    }
    // Every row, or none wanted any more: the inflating thread reads to the end of the stream
    // (libpng's finish of the image data) or stops.
    if (bad_filter || cancelled)
        pipe.stop();
    else
        pipe.rows_done();
    while (std::unique_ptr<Block> left = pipe.next()) pipe.give_back(std::move(left));
    QString message;
    const Outcome outcome = pipe.wait_for_end(&message);
    inflating.join();

    if (cancelled) return problem->fail(DecodeProblem::Kind::Declined), ThreadedPng::Failed;
    if (bad_filter)
        return problem->fail(DecodeProblem::Kind::Undecodable, QStringLiteral("bad adaptive filter value")),
               ThreadedPng::Failed;
    switch (outcome) {
        case Outcome::Done:
            if (y == height) return ThreadedPng::Done;
            return problem->fail(DecodeProblem::Kind::Undecodable, QStringLiteral("Not enough image data")),
                   ThreadedPng::Failed;
        case Outcome::FileEnded:
            return problem->fail(DecodeProblem::Kind::EndsEarly), ThreadedPng::Failed;
        case Outcome::CrcError:
            return problem->fail(DecodeProblem::Kind::Undecodable, QStringLiteral("IDAT: CRC error")),
                   ThreadedPng::Failed;
        case Outcome::NotEnoughData:
            return problem->fail(DecodeProblem::Kind::Undecodable, QStringLiteral("Not enough image data")),
                   ThreadedPng::Failed;
        case Outcome::Damaged:
            return problem->fail(DecodeProblem::Kind::Undecodable, message), ThreadedPng::Failed;
        case Outcome::Running:
        case Outcome::Stopped:
            break;
    }
    return problem->fail(DecodeProblem::Kind::Undecodable, QStringLiteral("the image data is damaged")),
           ThreadedPng::Failed;
}

}  // namespace glimmer
