#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <memory>
#include <set>
#include <stop_token>
#include <vector>

#include "codecs/image_decoders.h"
#include "colour/colour.h"
#include "document/animation.h"
#include "document/entry_storage.h"
#include "document/frame_set.h"
#include "fileio/file_io.h"
#include "icnsfile/icns_check.h"
#include "icofile/ico_check.h"
#include "icofile/ico_storage.h"

namespace glimmer {

struct OpenedProgram;

// ---- Decoding ------------------------------------------------------------------------------

// Decodes bytes whose format sniff_format decides, never the name. ICO and CUR data are read
// by our own reader (every entry, decode_ico), ICNS data by decode_icns; PNG, JPEG, BMP and GIF by the decoders of
// image_decoders.h. Nothing else is read: SVG and SVGZ are opened by open_frames_from_data
// through the renderer process (svg_render.h).
// Images of one side (the longer of width and height) come poorer first and richest last
// (square before mis-shaped, more bits per pixel, then PNG), so that the side map of
// frames_from_images keeps the best of them.
//
// With ForFrames, an icon's entries that no frame needs are not decoded (icon_entries_needed).
// A damaged entry that is not decoded cannot fail the open.
enum class IconEntries { Every, ForFrames };
DecodedImages decode_image_data(const QByteArray& data, IconEntries which = IconEntries::Every,
                                const DecodeBudget& budget = {});

// The entries of the ICO/CUR `data` that Open decodes, by directory index: of each side the
// richest entry, of the sides from 1 to 256; when there is none, only the greatest side's.
// Empty (decode every entry) when some entry's header cannot be read.
std::vector<bool> icon_entries_needed(const QByteArray& data);

// ---- Open and save pipeline ---------------------------------------------------------------

struct OpenResult {
    // On success: an icon's sizes, exactly those it holds (from 1 to 1024; an icon with only
    // larger images gives the standard sizes, as a picture does); a picture's five standard
    // sizes and its own side up to 1024.
    FrameMap frames;
    std::set<int> locked;    // the sizes taken from the file unchanged (never resampled)
    StorageMap storage;      // an icon's: every entry of each frame's size, as stored
    HotspotMap hotspots;     // a cursor's: the hotspot of each frame's size
    bool is_ico = false;     // the content was an ICO or CUR container
    bool is_cursor = false;  // ... a CUR
    bool is_icns = false;    // the content was an ICNS container
    bool is_vector = false;  // an SVG or SVGZ picture: every frame rendered at its own side
    QByteArray vector;       // ... and its bytes, from which any other side is rendered
    QString note;            // what the open did or left out that the user should hear of
    // A picture's colours: what was done to turn them into sRGB (also the note); and, for a
    // picture in Display P3 opened with keep_display_p3, its frames as the file held them (the
    // same sizes as `frames`), for an export that keeps Display P3.
    ColourOutcome colour;
    FrameMap display_p3;
    // The images of an icon file that could not be read, each a sentence saying why: the
    // others are opened all the same ("The file is truncated: image 5 of 5 ends ...").
    std::vector<QString> left_out;
    // What the open made anew rather than keep as the file has it: an entry whose bytes have
    // faults, made again from its picture; a cursor's hotspot outside its image, moved inside.
    std::vector<QString> remade;
    // What the checker finds in an ICO, CUR or ICNS file (check_ico, check_icns, on what the
    // reader found), for an open of FrameScope::All; the frames are made as well as they can
    // be regardless.
    std::vector<IcoFinding> findings;
    // An animation's frames (an ANI or Xcursor file, an animated GIF or PNG, opened with
    // FrameScope::All; animation_open.h), all of the same sizes; `frames`, `locked`, `storage` and
    // `hotspots` are the first one's too. Empty for every other file.
    std::vector<AnimationFrame> animation;
    bool is_ani = false;          // the content was an ANI file
    QByteArray animation_source;  // ... and its bytes, for a save that writes back what is unchanged
    QString error;                // the description shown in "Open Error"; empty on success
    bool ok() const { return error.isEmpty(); }
    // A Windows program, library or resource file: its icon groups, of which one is to be chosen
    // and opened (open_program.h); `error` says so, and there are no frames.
    std::shared_ptr<const OpenedProgram> program;
};

// Which frames an open builds. `All`: every frame of the document. `ForSave`: only the
// frames that a save keeps, for a caller that saves straight away: the largest frame and
// the frames taken from the file; the standard sizes that would be resampled now and
// regenerated by the save anyway are left out (add them before regenerate_frames).
enum class FrameScope { All, ForSave };

// Reads the file at `path` and builds the document's frames from its images. A vector
// picture (SVG, SVGZ) is rendered at each side of `vector_sizes` instead (the five standard
// sizes when it is empty), whatever `scope` says, and every one of its frames is locked.
//
// Once `cancel` is requested (from any thread) the open stops as soon as it can: the PNG
// decoder between rows, the resampler by taking no more rows, the SVG renderer process is
// killed, and nothing further starts. The result then has kOpenCancelled as its error.
// A failure's description names the file (name_open_error); a cancelled open's is
// kOpenCancelled as it is.
//
// With `keep_display_p3`, a picture in Display P3 also gives its frames as the file held them
// (OpenResult::display_p3), at the cost of a second resampling.
OpenResult open_frames(const QString& path, FrameScope scope = FrameScope::All,
                       const std::vector<int>& vector_sizes = {}, std::stop_token cancel = {},
                       bool keep_display_p3 = false);

// Files are sized before they are read. sniff_input: the format of the open `file` from its
// first bytes (sniff_format; as far as MAX_SVG_FILE_BYTES where they may start an SVG); false
// with `error` set when it cannot be read or is in no format that can be read, which is told on
// those bytes alone (`first_bytes`, when given, receives them). read_input: the whole of it, refused by its size before
// it is read when it is larger than a file of its `format` is read whole (MAX_SVG_FILE_BYTES for SVG, whose own check
// then refuses it; MAX_WHOLE_READ_BYTES for the others), else read in pieces.
bool sniff_input(InputFile& file, ImageFormat* format, QString* error, QByteArray* first_bytes = nullptr);
bool read_input(InputFile& file, ImageFormat format, QByteArray* data, QString* error);

// "Cannot open “PATH”: " and the description, unless the description names the file already
// (as the file layer's own "Cannot open “PATH”: No such file or directory." does) or there
// is no path ("No file was named.").
QString name_open_error(const QString& path, const QString& description);

// The same from bytes already in memory (open_frames and the fuzz target use it), within
// `budget` for the data as a whole.
OpenResult open_frames_from_data(const QByteArray& data, FrameScope scope = FrameScope::All,
                                 const std::vector<int>& vector_sizes = {}, std::stop_token cancel = {},
                                 bool keep_display_p3 = false, const DecodeBudget& budget = {});

// The error of an open that was cancelled.
inline const QString kOpenCancelled = QStringLiteral("The open was cancelled.");

// Builds the document's frames from already decoded images (shared by open_frames):
// - every image is first centred on a fully transparent square as wide as its longer side
//   (square_on_transparent); of several images of one side the later one wins;
// - each such square of side 1 to MAX_FRAME_SIDE becomes the frame of that size, pixels
//   unchanged, and its size goes into `*taken` (when given);
// - each standard size still missing is the widest square (which may be larger than
//   MAX_FRAME_SIDE) resized with Lanczos. Nothing wider than MAX_FRAME_SIDE is ever a frame.
// An image whose square holds more than `canvas_pixels` is left out (DecodeBudget).
FrameMap frames_from_images(const std::vector<QImage>& images, FrameScope scope = FrameScope::All,
                            std::set<int>* taken = nullptr, qint64 canvas_pixels = kMaxSide * kMaxSide);

// A copy of `frames` in which every size that is neither locked nor the largest is made anew
// with Lanczos. The icon sizes (up to ICO_MAX_SIDE) come from the largest of them, itself
// made from the largest frame when that is larger and it is not locked; the sizes above come
// from the largest frame. `frames` itself is not changed.
FrameMap regenerate_frames(const FrameMap& frames, const std::set<int>& locked);

// The sides of `wanted` that a document of `frames` lacks and that are larger than its largest
// frame: what making them would enlarge. None for a document that keeps its vector (every
// side it lacks is rendered).
std::vector<int> enlarged_sizes(const FrameMap& frames, const std::vector<int>& wanted, bool has_vector);

// How Save stores frames in an ICO or CUR file.
struct IconFileOptions {
    // Sizes without a record are stored as default_storage gives, without variants.
    StorageMap storage;
    bool cursor = false;  // a CUR file: type 2, each entry with its size's hotspot
    HotspotMap hotspots;  // sizes without one: (0, 0)
    EntryEncodeOptions encode;
};

// The ICO or CUR file of `frames`, largest first, and of nothing larger than 256. Of each size
// that still holds what was read (SizeStorage::unchanged) every entry with bytes is written
// as read; every other entry is made from its frame with its storage (encode_ico_entry), the
// frame's entry first, then its variants. Empty, with `error` set, when there is nothing to
// write or an entry cannot be made.
QByteArray encode_icon_file(const FrameMap& frames, const IconFileOptions& options, QString* error);

// A name that asks for a cursor: it ends in ".cur", in any case.
bool is_cursor_name(const QString& path);

// Writes `frames` as encode_icon_file makes them through write_file_atomically: on failure
// the file that was at `path` is left as it was and `error` holds the description.
bool write_ico_file(const QString& path, const FrameMap& frames, QString* error,
                    StreamTarget streams = StreamTarget::Refuse, const IconFileOptions& options = {});

// Writes the frames of `frames` whose sides ICNS holds (icns_sides()) as one ICNS file
// (encode_icns) in the same way; the others are left out.
bool write_icns_file(const QString& path, const FrameMap& frames, QString* error,
                     StreamTarget streams = StreamTarget::Refuse);

}  // namespace glimmer
