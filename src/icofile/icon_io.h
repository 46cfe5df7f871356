#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <set>
#include <vector>

#include "document/frame_set.h"
#include "icofile/file_io.h"

namespace glimmer {

// ---- Codec -------------------------------------------------------------------------------

struct DecodedImages {
    std::vector<QImage> images;  // Format_RGBA8888, in the order the frame builder takes them
    bool is_ico = false;         // the content was an ICO or CUR container
    QString error;               // empty on success
};

// Decodes bytes whose format is decided by content, never by name. ICO and CUR data are read
// by our own reader (every entry); anything else by Qt's image readers (the first image).
// Images of one width come poorer first and richest last (more bits per pixel, then PNG),
// so that the width map of frames_from_images keeps the best of them.
DecodedImages decode_image_data(const QByteArray& data);

// The most pixels that decoding one file may produce, over all of its images together.
inline constexpr qint64 MAX_DECODED_PIXELS = 100'000'000;

// True when `data` starts like an ICO or CUR container (reserved 0, type 1 or 2).
bool looks_like_ico(const QByteArray& data);

// One directory entry of an ICO or CUR file, as listed by `glimmerdraw-ico --list`.
struct IcoEntryInfo {
    int width = 0;  // from the entry's own data (PNG header or bitmap header) when readable
    int height = 0;
    int bits_per_pixel = 0;
    bool is_png = false;
    quint32 bytes = 0;  // bytes in resource, as the directory states
};

// The directory of an ICO/CUR file in directory order; empty with `error` set when the data
// is no ICO/CUR container or an entry does not lie wholly inside it. Of `device` (open for
// reading, seekable) only the directory and the first bytes of each entry are read.
std::vector<IcoEntryInfo> list_ico_entries(QIODevice& device, QString* error);
std::vector<IcoEntryInfo> list_ico_entries(const QByteArray& data, QString* error);

// An ICO file holding `images` in the given order (callers pass them largest first).
QByteArray encode_ico(const std::vector<QImage>& images);

// ---- Resampling --------------------------------------------------------------------------

// Lanczos (a = 3) resampling of an RGBA8888 image, bit-identical to the common reference
// implementation (premultiplied alpha, fixed point, horizontal pass first).
QImage resize_lanczos(const QImage& src, int width, int height);

// Nearest neighbour: source index = int((i + 0.5) * in / out).
QImage resize_nearest(const QImage& src, int width, int height);

// ---- Open and save pipeline ---------------------------------------------------------------

struct OpenResult {
    FrameMap frames;  // all five standard sizes on success
    bool is_ico = false;
    QString error;  // the description shown in "Open Error"; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Which frames an open builds: all five, or only the largest (for a caller that regenerates
// every other frame from it straight away, as a save with nothing locked does).
enum class FrameScope { All, LargestOnly };

// Reads the file at `path` and builds the five standard frames from its images.
OpenResult open_frames(const QString& path, FrameScope scope = FrameScope::All);

// The same from bytes already in memory (open_frames and the fuzz target use it).
OpenResult open_frames_from_data(const QByteArray& data, FrameScope scope = FrameScope::All);

// Builds the five standard frames from already decoded images (shared by open_frames).
// Only a square image of a standard width becomes a frame unchanged; a standard width with
// another height is resized to a square; missing sizes come from the widest image.
FrameMap frames_from_images(const std::vector<QImage>& images, FrameScope scope = FrameScope::All);

// A copy of `frames` in which every size that is neither locked nor the largest is the
// largest frame resized with Lanczos. `frames` itself is not changed.
FrameMap regenerate_frames(const FrameMap& frames, const std::set<int>& locked);

// Writes `frames`, largest first, as one ICO file through write_file_atomically: on failure
// the file that was at `path` is left as it was and `error` holds the system's description.
bool write_ico_file(const QString& path, const FrameMap& frames, QString* error,
                    StreamTarget streams = StreamTarget::Refuse);

}  // namespace glimmer
