// A program's icon groups: the chooser's view of them, and the chosen group's open.
#include "open_save/open_program.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

#include "codecs/limits.h"
#include "document/rgba.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "resample/resample.h"

namespace glimmer {

namespace {

// An animated group fails this test even when its images are present, so it gets a choice with a
// label and sizes but no thumbnail.
bool is_openable(const IconGroup& g) {
    return g.usable() && (g.kind == IconGroupKind::Icon || g.kind == IconGroupKind::Cursor);
}

// The image of the group's file (by its place among the images found) that makes the best
// thumbnail of side `side`: a square one of that side with the most bits per pixel, else the
// smallest larger one, else the largest.
int thumbnail_source(const std::vector<IconGroupImage>& found, int side) {
    int best = -1;
    // Ranks by a distance in which the lower wins. A width of at least `side` counts its excess; a
    // smaller one counts 2^20 less its width, which puts it behind the larger ones and puts the
    // widest of the small first. For side 32: 32 gives 0, 48 gives 16, 256 gives 224, 24 gives
    // 1048552 and 16 gives 1048560.
    const auto better = [&](const IconGroupImage& a, const IconGroupImage& b) {
        const int da = a.width >= side ? a.width - side : (1 << 20) - a.width;
        const int db = b.width >= side ? b.width - side : (1 << 20) - b.width;
        if (da != db) return da < db;
        return a.bits_per_pixel > b.bits_per_pixel;
    };
    // Only square images compete, so comparing widths is enough. On a full tie the earlier image
    // stays.
    for (int i = 0; i < int(found.size()); ++i)
        if (found[i].width == found[i].height && (best < 0 || better(found[i], found[best]))) best = i;
    // With no square image the first one found serves, and thumbnail_of pads it to a square. The
    // result is -1 only when `found` is empty.
    if (best < 0 && !found.empty()) best = 0;
    return best;
}

QImage thumbnail_of(const QImage& image, int side) {
    if (image.isNull()) return {};
    // Padding comes before resizing, so a picture that is not square keeps its proportions.
    const QImage square = to_rgba(square_on_transparent(image));
    return square.width() == side ? square : resize_lanczos(square, side, side);
}

void make_thumbnails(const ProgramResources& resources, size_t index, qint64* pixels_left, qint64* made,
                     ProgramGroupChoice* choice) {
    const IconGroup& g = resources.groups[index];
    std::vector<IconGroupImage> found;
    // `for32`, `for48` and `needed` are all places in `found`, not in `g.images`, which may also
    // list images that are absent.
    for (const IconGroupImage& image : g.images)
        if (image.found) found.push_back(image);
    const int for32 = thumbnail_source(found, 32), for48 = thumbnail_source(found, 48);
    if (for32 < 0) return;
    qint64 pixels = 0;
    std::vector<bool> needed(found.size(), false);
    // One image may serve both sides and is then charged once: a lone 48 × 48 costs 2304 pixels,
    // while separate 32 × 32 and 48 × 48 images cost 1024 + 2304 = 3328.
    for (int at : {for32, for48}) {
        if (!needed[at]) pixels += qint64(found[at].width) * found[at].height;
        needed[at] = true;
    }
    // The first group that does not fit empties the budget, so later groups get no thumbnails
    // either, even small ones that would have fitted. The charge is made before decoding and is
    // not given back if that fails.
    if (pixels > *pixels_left) {
        *pixels_left = 0;
        return;
    }
    *pixels_left -= pixels;
    const Result<QByteArray, GroupFileProblem> file = icon_group_file(resources, index, made);
    if (!file) return;
    const IcoContents ico = read_ico(*file, needed);
    // The places chosen in `found` index `ico.entries` below, which holds only while both have the
    // same length.
    if (!ico.ok() || ico.entries.size() != found.size()) return;
    choice->thumb32 = thumbnail_of(ico.entries[for32].image, 32);
    choice->thumb48 = thumbnail_of(ico.entries[for48].image, 48);
}

QString sizes_of(const IconGroup& g) {
    std::vector<std::pair<int, int>> sizes;
    for (const IconGroupImage& image : g.images)
        if (image.found) sizes.emplace_back(image.width, image.height);
    // Pairs sort by width, then height, both descending. Sorting also brings equal sizes together,
    // which std::unique needs: 48 × 48 stored at two depths is listed once.
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    QStringList words;
    for (const auto& [w, h] : sizes) words << QStringLiteral("%1 × %2").arg(w).arg(h);
    return words.join(QStringLiteral(", "));
}

}  // namespace

namespace {
// The groups whose kind and name come more than once (in several languages).
std::set<std::pair<int, QString>> repeated_names(const ProgramResources& program) {
    // The "s" or "n" prefix keeps a group named "7" apart from one numbered 7: their keys are "s7"
    // and "n7".
    std::map<std::pair<int, QString>, int> seen;
    for (const IconGroup& g : program.groups)
        ++seen[{int(g.kind), (g.name.is_name ? QStringLiteral("s") : QStringLiteral("n")) + g.name.text()}];
    std::set<std::pair<int, QString>> repeated;
    for (const auto& [key, count] : seen)
        if (count > 1) repeated.insert(key);
    return repeated;
}

QString label_of(const IconGroup& g, const std::set<std::pair<int, QString>>& repeated) {
    QString label = icon_group_kind_name(g.kind) + QLatin1Char(' ') +
                    (g.name.is_name ? QStringLiteral("“%1”").arg(g.name.name) : g.name.text());
    // This key must be built exactly as in repeated_names, or repeated groups lose their language.
    if (repeated.count({int(g.kind), (g.name.is_name ? QStringLiteral("s") : QStringLiteral("n")) + g.name.text()}))
        label += QStringLiteral(" (%1)").arg(g.language);
    return label;
}
}  // namespace

// Counts the names of the whole program on each call, so open_program counts once and calls
// label_of itself. `index` must be in range.
QString icon_group_label(const ProgramResources& program, size_t index) {
    return label_of(program.groups[index], repeated_names(program));
}

// The result is never null: when the resources cannot be read, it carries the problem and no
// choices.
std::shared_ptr<const OpenedProgram> open_program(const QByteArray& data, bool thumbnails, std::stop_token cancel) {
    auto program = std::make_shared<OpenedProgram>();
    program->resources = read_program_resources(data);
    if (!program->resources) return program;
    const ProgramResources& resources = *program->resources;
    // Both counters run across all groups, so earlier groups draw on the pixel budget first.
    qint64 pixels_left = MAX_DECODED_PIXELS;
    qint64 made = 0;
    const std::set<std::pair<int, QString>> repeated = repeated_names(resources);
    for (size_t i = 0; i < resources.groups.size(); ++i) {
        ProgramGroupChoice choice;
        choice.group = i;
        choice.label = label_of(resources.groups[i], repeated);
        choice.sizes = sizes_of(resources.groups[i]);
        choice.openable = is_openable(resources.groups[i]);
        // A cancel skips only the pictures. The loop still adds a choice for each group, which
        // keeps `choices[i]` in step with `groups[i]`.
        if (thumbnails && choice.openable && !cancel.stop_requested())
            make_thumbnails(resources, i, &pixels_left, &made, &choice);
        program->choices.push_back(std::move(choice));
    }
    return program;
}

QString program_choice_words(const OpenedProgram& program) {
    if (!program.resources) return program.resources.problem().describe();
    const qint64 openable = std::count_if(program.choices.begin(), program.choices.end(),
                                          [](const ProgramGroupChoice& c) { return c.openable; });
    // Separates a file with no groups at all from one whose groups are all unopenable.
    if (openable == 0)
        return program.resources->groups.empty()
                   ? QStringLiteral("The file holds no icons or cursors.")
                   : QStringLiteral("The file holds no icon or cursor group whose images are in it.");
    return openable == 1
               ? QStringLiteral("The file holds one icon or cursor group: choose it to open it.")
               : QStringLiteral("The file holds %1 icon and cursor groups: choose one to open.").arg(openable);
}

// `error` is filled even when the groups were read, so ok() is no sign of failure here; `program`
// tells the two apart.
OpenResult open_program_choice(const QByteArray& data, FrameScope scope, std::stop_token cancel) {
    OpenResult result;
    result.program = open_program(data, scope == FrameScope::All, cancel);
    result.error = program_choice_words(*result.program);
    return result;
}

OpenResult open_program_group(const OpenedProgram& program, size_t index, FrameScope scope) {
    OpenResult result;
    if (!program.resources || index >= program.resources->groups.size()) {
        result.error = GroupFileProblem{GroupFileProblem::Kind::NoSuchGroup, IconGroupKind::Icon, {}, 0}.describe();
        return result;
    }
    qint64 made = 0;
    const Result<QByteArray, GroupFileProblem> file = icon_group_file(*program.resources, index, &made);
    if (!file) {
        result.error = file.problem().describe();
        return result;
    }
    // Tested after the file is made, so a group whose file cannot be made reports that problem
    // instead of this advice.
    if (!is_openable(program.resources->groups[index])) {
        result.error = QStringLiteral("The %1 is an ANI file: extract it (glimmerdraw-ico --extract) to open it.")
                           .arg(icon_group_label(*program.resources, index));
        return result;
    }
    result = open_frames_from_data(*file, scope);
    // The two-argument arg() fills both places in one pass, so a "%2" inside a group's name is not
    // taken for a place marker. The old error is read before the new one replaces it.
    if (!result.ok())
        result.error = QStringLiteral("The %1 cannot be opened: %2")
                           .arg(icon_group_label(*program.resources, index), result.error);
    return result;
}

}  // namespace glimmer
