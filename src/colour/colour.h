#pragma once

// Colours as they were meant: the pictures that an open reads are turned into sRGB with Little
// CMS, from the ICC profile their file embeds (PNG iCCP, JPEG APP2) or the gamma and primaries a
// PNG states (gAMA, cHRM), with the perceptual intent; alpha is left as it is. A file that says
// nothing of its colours, or says sRGB, is sRGB and is left alone.
//
// A profile reaches Little CMS only once it has passed our own checks, within the budgets of the
// whole file: its size, its header, its tag table (a bounded number of tags, each inside the
// profile, none named twice, none overlapping another except as an exact link). A profile that
// fails them, or that Little CMS refuses, leaves the picture as sRGB, with a warning, never a
// failure of the open.

#include <QByteArray>
#include <QString>
#include <memory>

#include "resample/colour_tag.h"
#include "resample/row_sink.h"

namespace glimmer {

// (kMaxColourProfileBytes, the most bytes of a profile: resample/colour_tag.h.)
// Little CMS reads no more tags than this itself.
inline constexpr int kMaxColourProfileTags = 100;

// Why `icc` is refused before Little CMS reads it ("it is 5000000 bytes long, more than 4 MB"),
// or empty when it may be read.
QString icc_profile_problem(const QByteArray& icc);

// What is done to a picture's colours.
struct ColourOutcome {
    enum class Kind {
        Srgb,       // nothing: the picture is sRGB (it says so, says nothing, or its profile is sRGB's)
        Converted,  // converted from `from` to sRGB
        Refused,    // its profile could not be used (`problem`): its colours are taken as sRGB
    };
    Kind kind = Kind::Srgb;
    QString from;             // "Display P3", "Adobe RGB (1998)", "gamma 1.8"
    QString problem;          // why the profile was refused
    bool display_p3 = false;  // converted from a profile whose colours are Display P3's

    // The one sentence said of it, in the editor's status bar and by the converter: "Converted
    // from Display P3 to sRGB", "The picture's colour profile cannot be used (it names the tag
    // “rXYZ” twice): its colours are taken as sRGB."; empty for Srgb.
    QString words() const;
};

// Turns rows of one picture into sRGB, as its colour tag asks.
class SrgbConverter {
public:
    SrgbConverter(const ColourTag& tag, RowLayout layout);
    ~SrgbConverter();
    SrgbConverter(const SrgbConverter&) = delete;
    SrgbConverter& operator=(const SrgbConverter&) = delete;

    const ColourOutcome& outcome() const;
    bool converts() const { return outcome().kind == ColourOutcome::Kind::Converted; }
    // `width` pixels in the layout given from `in` to `out` (which may be `in`).
    void convert(const uchar* in, uchar* out, int width) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What SrgbConverter would do with a picture of `tag`, without converting anything.
ColourOutcome colour_outcome(const ColourTag& tag);

// Hands a decoder's rows on to `next` in sRGB. With `display_p3`, the rows of a picture in
// Display P3 go there too, as the file held them, so that an export may keep them.
class SrgbSink final : public RowSink {
public:
    explicit SrgbSink(RowSink& next, RowSink* display_p3 = nullptr);
    ~SrgbSink() override;
    bool begin(const RowFormat& format) override;
    void row(int y, const uchar* pixels) override;
    bool cancelled() const override { return next_.cancelled(); }

    // Once begin() has been called: what was done.
    const ColourOutcome& outcome() const;
    // The Display P3 sink took the picture's rows.
    bool fed_display_p3() const { return feeding_p3_; }

private:
    RowSink& next_;
    RowSink* display_p3_;
    std::unique_ptr<SrgbConverter> converter_;
    std::vector<uchar> buffer_;
    int width_ = 0;
    bool feeding_p3_ = false;
};

// An ICC profile of Display P3 (the P3 primaries, D65, sRGB's curve), for the files written in it.
const QByteArray& display_p3_profile();

}  // namespace glimmer
