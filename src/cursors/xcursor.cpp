// Xcursor files through libXcursor, from and to memory, after our own bounds on what it reads.
#include "cursors/xcursor.h"

#include <X11/Xcursor/Xcursor.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "codecs/byte_view.h"
#include "codecs/limits.h"
#include "codecs/sniff.h"
#include "codecs/xcursor_format.h"

namespace glimmer {

namespace {

// libXcursor's file: reads, writes and seeks over bytes in memory.
struct MemoryFile {
    // open_memory points this file's closure at the MemoryFile itself, so the struct must not be
    // copied or moved between that call and the library's last use of it.
    XcursorFile file;
    QByteArray bytes;
    // A seek may leave this past the end of bytes: a read from there gives 0 bytes, and a write
    // grows the array up to its own end.
    qint64 position = 0;
};

MemoryFile* memory(XcursorFile* file) {
    return static_cast<MemoryFile*>(file->closure);
}

int memory_read(XcursorFile* file, unsigned char* buffer, int length) {
    MemoryFile* m = memory(file);
    // The count is cut to what is left: with 10 bytes held, position 8 and length 4, it copies 2
    // and returns 2. At or past the end it returns 0.
    const qint64 n = std::clamp<qint64>(m->bytes.size() - m->position, 0, length);
    std::memcpy(buffer, m->bytes.constData() + m->position, size_t(n));
    m->position += n;
    return int(n);
}

int memory_write(XcursorFile* file, unsigned char* buffer, int length) {
    MemoryFile* m = memory(file);
    const qint64 end = m->position + length;
    // The array grows but is not shortened, so a write after a seek backwards replaces bytes in
    // place and keeps those behind them.
    if (end > m->bytes.size()) m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->position, buffer, size_t(length));
    m->position = end;
    return length;
}

int memory_seek(XcursorFile* file, long offset, int whence) {
    MemoryFile* m = memory(file);
    const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->position : m->bytes.size();
    const qint64 at = base + offset;
    // The new position is handed back as an int, so a target beyond that range is refused like a
    // negative one, and the old position stays. From the end of 100 bytes, offset -4 gives 96.
    if (at < 0 || at > std::numeric_limits<int>::max()) return -1;
    m->position = at;
    return int(at);
}

void open_memory(MemoryFile* m) {
    m->file = XcursorFile{m, memory_read, memory_write, memory_seek};
}

struct ImagesDeleter {
    void operator()(XcursorImages* images) const { XcursorImagesDestroy(images); }
};
struct CommentsDeleter {
    void operator()(XcursorComments* comments) const { XcursorCommentsDestroy(comments); }
};

using Kind = CursorProblem::Kind;

// The table of contents and every image chunk's header, against the bytes the file holds.
Result<void, CursorProblem> check_bounds(const QByteArray& data) {
    const ByteView v(data);
    quint32 header_size = 0, count = 0;
    v.u32(xcursor::header::kHeaderSize, &header_size);
    v.u32(xcursor::header::kTocCount, &count);
    if (count > quint32(MAX_XCURSOR_IMAGES)) {
        return CursorProblem::counted(Kind::TooManyImages, 0, count);
    }
    // The product is taken in 64 bits so that a large count cannot wrap. Once the whole table is
    // known to fit, the loop reads its entries without testing each read.
    if (!v.has(header_size, qint64(count) * xcursor::toc::kSize)) {
        return CursorProblem::counted(Kind::TableRunsPast, 0, count);
    }
    qint64 pixels = 0;
    int images = 0;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = qint64(header_size) + qint64(i) * xcursor::toc::kSize;
        quint32 type = 0, position = 0;
        v.u32(entry + xcursor::toc::kType, &type);
        v.u32(entry + xcursor::toc::kPosition, &position);
        if (type != xcursor::kImageType) continue;
        // Problems name an image by its place among the image entries, counted from 1, not by its
        // table row: in a table of one other entry and two images, the third row is image 2.
        ++images;
        quint32 chunk_header = 0, width = 0, height = 0;
        if (!v.u32(position + xcursor::image::kHeaderSize, &chunk_header) ||
            !v.u32(position + xcursor::image::kWidth, &width) || !v.u32(position + xcursor::image::kHeight, &height) ||
            !v.has(position, xcursor::image::kSize)) {
            return CursorProblem::counted(Kind::ImageStartsPast, images, position);
        }
        // Refusing zero sides also keeps width - 1 and height - 1 in read_xcursor from wrapping
        // around.
        if (width == 0 || height == 0 || width > xcursor::kMaxSide || height > xcursor::kMaxSide) {
            return CursorProblem::image(Kind::ImageClaims, images, int(width), int(height));
        }
        const qint64 area = qint64(width) * height;
        // Pixels follow the chunk's header, whose stated size counts only when it exceeds the
        // fixed part. A 32 by 32 image needs 1024 * 4 = 4096 bytes after it.
        if (!v.has(position + std::max<qint64>(chunk_header, xcursor::image::kSize), area * 4)) {
            return CursorProblem::image(Kind::ImageRunsPast, images, int(width), int(height));
        }
        pixels += area;
        if (pixels > MAX_DECODED_PIXELS) {
            return CursorProblem::of(Kind::TooManyPixels);
        }
    }
    if (images == 0) return CursorProblem::of(Kind::NoImages);
    return {};
}

}  // namespace

Result<std::vector<XcursorFrame>, CursorProblem> read_xcursor(const QByteArray& data) {
    if (!starts_like_xcursor(data)) return CursorProblem::of(Kind::NotXcursor);
    if (const Result<void, CursorProblem> bounds = check_bounds(data); !bounds) return bounds.problem();
    MemoryFile m;
    // QByteArray shares its data, and reading goes through constData, so the input is not copied
    // here.
    m.bytes = data;
    open_memory(&m);
    const std::unique_ptr<XcursorImages, ImagesDeleter> images(XcursorXcFileLoadAllImages(&m.file));
    if (!images || images->nimage <= 0) return CursorProblem::of(Kind::LibraryCannotRead);
    std::vector<XcursorFrame> out;
    for (int i = 0; i < images->nimage; ++i) {
        const XcursorImage* x = images->images[i];
        // This QImage only borrows the library's pixels. The conversion to another format below
        // makes a copy of its own, which lets the frame outlive `images`.
        const QImage premultiplied(reinterpret_cast<const uchar*>(x->pixels), int(x->width), int(x->height),
                                   int(x->width) * 4, QImage::Format_ARGB32_Premultiplied);
        XcursorFrame f;
        f.size = int(x->size);
        f.image = premultiplied.convertToFormat(QImage::Format_RGBA8888);
        // A hotspot outside the picture is pulled to its last column or row: x 40 in a width of 32
        // becomes 31. encode_xcursor would refuse such a frame otherwise.
        f.hotspot = QPoint(int(std::min(x->xhot, x->width - 1)), int(std::min(x->yhot, x->height - 1)));
        f.delay_ms = x->delay;
        out.push_back(std::move(f));
    }
    return out;
}

Result<QByteArray, CursorProblem> encode_xcursor(const std::vector<XcursorFrame>& frames) {
    if (frames.empty() || frames.size() > size_t(MAX_XCURSOR_IMAGES))
        return CursorProblem::of(Kind::ImageCountOutOfRange);
    const std::unique_ptr<XcursorImages, ImagesDeleter> images(XcursorImagesCreate(int(frames.size())));
    if (!images) return CursorProblem::of(Kind::NotEnoughMemory);
    for (const XcursorFrame& f : frames) {
        const int w = f.image.width(), h = f.image.height();
        if (f.image.isNull() || w > int(xcursor::kMaxSide) || h > int(xcursor::kMaxSide) ||
            !QRect(0, 0, w, h).contains(f.hotspot)) {
            CursorProblem problem = CursorProblem::image(Kind::NotAnXcursorImage, 0, w, h);
            problem.hotspot = f.hotspot;
            return problem;
        }
        XcursorImage* x = XcursorImageCreate(w, h);
        if (!x) return CursorProblem::of(Kind::NotEnoughMemory);
        // nimage grows only once an image is stored, so on an early return the deleter frees
        // exactly the images made so far.
        images->images[images->nimage++] = x;
        x->size = XcursorDim(f.size);
        x->xhot = XcursorDim(f.hotspot.x());
        x->yhot = XcursorDim(f.hotspot.y());
        x->delay = f.delay_ms;
        const QImage premultiplied = f.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Rows are copied one by one from QImage's own line starts into the library's packed array
        // of w pixels a row.
        for (int y = 0; y < h; ++y)
            std::memcpy(x->pixels + qint64(y) * w, premultiplied.constScanLine(y), size_t(w) * 4);
    }
    const std::unique_ptr<XcursorComments, CommentsDeleter> comments(XcursorCommentsCreate(0));
    MemoryFile m;
    open_memory(&m);
    // The library writes through memory_write, so m.bytes holds the finished file only after this
    // call has succeeded.
    if (!comments || !XcursorXcFileSave(&m.file, comments.get(), images.get()))
        return CursorProblem::of(Kind::LibraryCannotWrite);
    return m.bytes;
}

}  // namespace glimmer
