#pragma once

// The decoders of single pictures: PNG (libpng), JPEG (libjpeg-turbo), BMP files (our own
// bitmap reader) and GIF (Qt's reader, the first image). Each reads bytes already in memory and
// hands the picture to a RowSink, top row first, each row once; none of them keeps state
// between calls.
//
// Every decoder refuses, before it allocates anything for the picture, a side beyond
// kMaxSide, more pixels than `budget` (MAX_DECODED_PIXELS unless the caller has less left for
// the rest of its file), and (for compressed data) more pixels than the data could plausibly
// hold (limits.h).
//
// Results: true when every row was delivered. False otherwise, with `problem` saying why
// (describe() makes the sentence for "Open Error"); its kind is Declined when the sink
// declined the picture in begin() or was cancelled() (checked between rows by the PNG and
// JPEG decoders). No decoder writes to the console.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <vector>

#include "codecs/decode_problem.h"
#include "codecs/limits.h"
#include "codecs/sniff.h"
#include "resample/row_sink.h"

namespace glimmer {

// What a header says, read without decoding any pixel.
struct PictureInfo {
    int width = 0;
    int height = 0;
    RowLayout layout = RowLayout::Rgba8888;  // what the decoder will deliver
    int bits_per_pixel = 0;                  // as stored (all channels together)
    ColourTag colour;                        // what the file says of its colours (PNG, JPEG)
};

bool read_png_info(const QByteArray& data, PictureInfo* info, DecodeProblem* problem);
bool decode_png(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget = MAX_DECODED_PIXELS);
// The same from an open file, read in pieces rather than whole: for the big pictures whose
// bytes would otherwise cost as much memory and time as a good part of their decoding. On
// false the problem may be vaguer than decode_png's; callers that show it decode the file's
// whole data again with decode_png, which names the fault exactly.
bool decode_png_file(QIODevice& file, RowSink& sink, DecodeProblem* problem, qint64 budget = MAX_DECODED_PIXELS);

bool read_jpeg_info(const QByteArray& data, PictureInfo* info, DecodeProblem* problem);
bool decode_jpeg(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget = MAX_DECODED_PIXELS);

// A BMP file: the 14-byte file header, then the bitmap (Windows and OS/2 headers).
bool read_bmp_info(const QByteArray& data, PictureInfo* info, DecodeProblem* problem);
bool decode_bmp(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget = MAX_DECODED_PIXELS);

// A GIF file's first image, through Qt's reader.
bool decode_gif(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget = MAX_DECODED_PIXELS);

// The decoder of each format above, for callers that choose it by sniff_format; null for
// the formats that are no single picture (ICO, SVG) and for Unknown.
using PictureDecoder = bool (*)(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget);
PictureDecoder picture_decoder(ImageFormat format);

// Images decoded from one file, in the order the frame builder takes them.
struct DecodedImages {
    std::vector<QImage> images;  // Format_RGBA8888
    bool is_ico = false;         // the content was an ICO or CUR container
    bool is_cursor = false;      // ... and it was a CUR (type 2)
    bool is_icns = false;        // the content was an ICNS container
    QString note;                // what was left out of a file that was read (shown, not an error)
    // The images of a container that could not be read, each a sentence for "Open Error";
    // the others are read all the same.
    std::vector<QString> problems;
    QString error;  // the description for "Open Error" when nothing was decoded
    bool ok() const { return error.isEmpty(); }
};

// A sink that keeps the whole picture as one QImage (Format_RGBA8888), for callers that
// want the image rather than rows.
class ImageCollector final : public RowSink {
public:
    bool begin(const RowFormat& format) override;
    void row(int y, const uchar* pixels) override;
    // The picture once every row has arrived; a null image before.
    QImage image() const { return rows_ == image_.height() ? image_ : QImage(); }

private:
    QImage image_;
    RowLayout layout_ = RowLayout::Rgba8888;
    int rows_ = 0;
};

}  // namespace glimmer
