// From a program's resources to its icon and cursor groups, and from a group to its file.
#include <QSet>
#include <algorithm>
#include <map>
#include <set>

#include "codecs/bitmap_format.h"
#include "codecs/ico_format.h"
#include "codecs/png_format.h"
#include "codecs/program_format.h"
#include "codecs/sniff.h"
#include "winres/resource_walk.h"

namespace glimmer {

namespace winres {

// Problems beyond these are counted, not kept: a damaged tree of a million entries says so in
// a few lines.
constexpr size_t kMaxProblems = 20;

// The budget is one counter for the whole walk, so a walker calls this before it reads each entry
// and stops at the first false. The entry that would be number 262145 is refused, and entries then
// stays at 262144, so later calls are refused as well.
bool Walk::take_entry() {
    if (entries >= kMaxResourceEntries) {
        // Said first, whatever else went wrong before.
        if (!over_budget_)
            problems.insert(problems.begin(),
                            QStringLiteral("the file lists more than %1 resources: the rest were not read")
                                .arg(kMaxResourceEntries));
        // The message put at the front may make the list 21 long; the last problem then gives way,
        // so the list is back at kMaxProblems.
        if (problems.size() > kMaxProblems) problems.pop_back();
        over_budget_ = true;
        return false;
    }
    ++entries;
    return true;
}

// Once the list is full, a new problem is dropped and the earliest ones stay.
// read_program_resources adds the groups' problems to the list without this check and cuts it at
// the end.
void Walk::problem(const QString& what) {
    if (problems.size() < kMaxProblems) problems.push_back(what);
}

// The image types have to be kept beside the group types: a group holds just the ids of its
// images, and image_table looks for their bytes among the resources the walk kept. A type added
// here also needs a place in the loop over types in read_program_resources to become a group.
bool wanted_type(quint16 type) {
    return type == rt::kCursor || type == rt::kIcon || type == rt::kGroupCursor || type == rt::kGroupIcon ||
           type == rt::kAniCursor || type == rt::kAniIcon;
}

// The caller makes sure that the units lie within `bytes`, since the result of each read is not
// looked at here; res_id has read each of them before it calls. A name of 300 units gives its
// first 255, and the caller still has to move past all 300.
QString utf16_name(const ByteView& bytes, qint64 at, qint64 units) {
    const qint64 kept = std::min<qint64>(units, kMaxResourceNameLength);
    // The characters start out undefined, so the loop has to write each one of them.
    QString name(kept, Qt::Uninitialized);
    for (qint64 i = 0; i < kept; ++i) {
        quint16 c = 0;
        bytes.u16(at + 2 * i, &c);
        name[i] = QChar(c);
    }
    return name;
}

namespace {

// The images of one type by id, each in every language the file has it in.
using ImageTable = std::map<quint16, std::vector<const FoundResource*>>;

// Images with a string for a name are left out, because a group's entry can name an image by a
// 16-bit id alone. The table holds pointers into `resources`: that vector must not grow or move
// while the table is in use. Images of one id keep the order of the file.
ImageTable image_table(const std::vector<FoundResource>& resources, quint16 type) {
    ImageTable table;
    for (const FoundResource& r : resources)
        if (r.type == type && !r.name.is_name) table[r.name.id].push_back(&r);
    return table;
}

// The image that a group of `language` names: of the group's own language, else the neutral
// one, else the one of the lowest language the file has.
const FoundResource* find_image(const ImageTable& table, quint16 id, quint16 language) {
    const auto found = table.find(id);
    if (found == table.end()) return nullptr;
    const FoundResource* neutral = nullptr;
    const FoundResource* lowest = nullptr;
    for (const FoundResource* r : found->second) {
        if (r->language == language) return r;
        if (r->language == 0) neutral = r;
        if (!lowest || r->language < lowest->language) lowest = r;
    }
    return neutral ? neutral : lowest;
}

// An image's own bytes: an NE file pads every resource to its alignment, which the group's count
// of the image's bytes leaves out.
ByteView own_bytes(const FoundResource& r, ByteView data, quint32 group_bytes) {
    // The group's count is believed only where the surplus can be padding. With 16 bytes of
    // padding allowed and 752 bytes of data, a count of 744 leaves 8 over and cuts the view to
    // 744; a count of 700 leaves 52 over, so all 752 stay. Where no padding is allowed, as for the
    // resources of walk_res, the data is kept whole.
    if (r.padding_allowed > 0 && group_bytes <= data.size() && data.size() - group_bytes <= r.padding_allowed)
        return data.sub(0, group_bytes);
    return data;
}

// An animated cursor's or icon's own bytes: the RIFF container's, whose header states its length,
// without an NE file's padding.
ByteView riff_bytes(const FoundResource& r) {
    quint32 length = 0;
    // The length in a RIFF header leaves out the 8 bytes of the tag and the length itself.
    // Comparing it with the size less 8 first keeps length + 8 within the data and within 32 bits;
    // has(0, 8) comes before that, so the subtraction cannot go below zero. A length of 992 in
    // 1008 bytes of data gives 1000, if at least 8 bytes of padding are allowed.
    if (r.padding_allowed > 0 && r.data.has(0, 8) && std::equal(r.data.data(), r.data.data() + 4, "RIFF") &&
        r.data.u32(4, &length) && length <= quint32(r.data.size() - 8))
        return own_bytes(r, r.data, length + 8);
    return r.data;
}

// A piece with its directory entry's fields; the width and height as the ICO byte holds them (0
// for 256 and more).
IconGroup::Piece entry_piece(int width, int height, quint8 colours, quint8 reserved, quint16 planes, quint16 bits,
                             const ByteView& data) {
    // A side of 0 stays 0, so the bytes of an icon group's entry pass through unchanged, while a
    // cursor's measured side of 256 or more becomes 0.
    const auto side = [](int v) { return quint8(v >= ico::kMaxSide ? 0 : v); };
    return {true, side(width), side(height), colours, reserved, planes, bits, data};
}

// The group's entries from its directory: its count, cut to the entries its bytes hold and to
// what is left of the images that all groups together may name (groups may share one directory,
// so their images are counted, not their bytes).
qint64 group_entries(const FoundResource& r, qint64* images_left, std::vector<QString>* problems) {
    quint16 count = 0;
    // A directory too short for its count gives -1. The callers' loops then run no times, and the
    // group stays without images.
    if (!r.data.u16(group::kCount, &count)) return -1;
    // The icon entry's size stands for both kinds of group. cursor_group steps by
    // cursor_entry::kSize, so the two sizes have to be equal for this bound to hold there.
    const qint64 held = (r.data.size() - group::kSize) / group::icon_entry::kSize;
    qint64 taken = count;
    if (count > held) {
        problems->push_back(
            QStringLiteral("the group %1 lists %2 images in room for %3").arg(r.name.text()).arg(count).arg(held));
        taken = held;
    }
    // A budget of exactly 0 is not yet reported: the next group that lists an image goes through
    // the branch below, takes 0 images and sets the mark -1. From then on groups get nothing, with
    // no second message. With 10 images left, a group of 12 gets 10 and sets the mark.
    if (*images_left < 0) return 0;  // spent, and said so
    if (taken > *images_left) {
        problems->push_back(
            QStringLiteral("the groups name more than %1 images together: the rest are left out").arg(kMaxGroupImages));
        taken = *images_left;
        *images_left = -1;
        return taken;
    }
    *images_left -= taken;
    return taken;
}

IconGroup icon_group(const FoundResource& r, const ImageTable& icons, qint64* images_left,
                     std::vector<QString>* problems) {
    // file_bytes stays 0 here, because it depends on the finished pieces; read_program_resources
    // sets it afterwards.
    IconGroup g{IconGroupKind::Icon, r.name, r.language, {}, 0, {}};
    const qint64 count = group_entries(r, images_left, problems);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = group::kSize + i * group::icon_entry::kSize;
        quint8 width = 0, height = 0, colours = 0, reserved = 0;
        quint16 planes = 0, bits = 0, id = 0;
        quint32 bytes = 0;
        // The results of these reads need no check: group_entries has cut the count to the entries
        // that lie wholly within the directory.
        r.data.u8(at + group::icon_entry::kWidth, &width);
        r.data.u8(at + group::icon_entry::kHeight, &height);
        r.data.u8(at + group::icon_entry::kColorCount, &colours);
        r.data.u8(at + group::icon_entry::kReserved, &reserved);
        r.data.u16(at + group::icon_entry::kPlanes, &planes);
        r.data.u16(at + group::icon_entry::kBitCount, &bits);
        r.data.u32(at + group::icon_entry::kBytes, &bytes);
        r.data.u16(at + group::icon_entry::kId, &id);
        // The image gets the side in pixels, 256 for a byte of 0, while the piece below gets the
        // byte itself, as the ICO directory wants it.
        IconGroupImage image{id, width ? width : ico::kMaxSide, height ? height : ico::kMaxSide, bits, 0, false};
        // An image with no bytes counts as missing, just like one that is not there. It is still
        // listed in images but gets no piece, so the two lists need not have the same length and
        // an index into one does not fit the other.
        if (const FoundResource* found = find_image(icons, id, r.language); found && found->data.size() > 0) {
            const ByteView data = own_bytes(*found, found->data, bytes);
            image.found = true;
            image.bytes = data.size();
            g.pieces.push_back(entry_piece(width, height, colours, reserved, planes, bits, data));
        }
        g.images.push_back(image);
    }
    return g;
}

// A cursor image's size and depth from its own header (a bitmap's or a PNG's); the group's
// height counts the bitmap's mask in some files and not in others.
void cursor_header(const ByteView& body, IconGroupImage* image) {
    png::Ihdr ihdr;
    quint32 header_size = 0;
    // PNG has to be tried first: the first four bytes of its signature, read as a number, would
    // pass below for a very large bitmap header size.
    if (png::read_ihdr(body, &ihdr)) {
        // The cap at 65536 keeps a 32-bit side within the range of int.
        image->width = int(std::min<quint32>(ihdr.width, 1 << 16));
        image->height = int(std::min<quint32>(ihdr.height, 1 << 16));
        image->bits_per_pixel = png::bits_per_pixel(ihdr);
    } else if (body.u32(bmp::info::kHeaderSize, &header_size) && header_size == bmp::core::kSize) {
        quint16 w = 0, h = 0, bits = 0;
        if (body.u16(bmp::core::kWidth, &w) && body.u16(bmp::core::kHeight, &h) &&
            body.u16(bmp::core::kBitCount, &bits))
            *image = {image->id, w, h / 2, bits, image->bytes, image->found};
    } else if (header_size >= bmp::info::kSize) {
        qint32 w = 0, h = 0;
        quint16 bits = 0;
        // A negative height marks a bitmap stored from the top down, so its absolute value counts.
        // The lowest 32-bit value is shut out because it has no positive counterpart, and std::abs
        // of it would be undefined.
        if (body.i32(bmp::info::kWidth, &w) && body.i32(bmp::info::kHeight, &h) &&
            body.u16(bmp::info::kBitCount, &bits) && w > 0 && h != 0 && h != std::numeric_limits<qint32>::min())
            *image = {
                image->id,   int(std::min(w, 1 << 16)), int(std::min(std::abs(h) / 2, 1 << 16)), bits, image->bytes,
                image->found};
    }
}

// This works as icon_group does, with two differences: the image's own header may correct the size
// and depth, and the hotspot moves from the front of the image's data into the directory entry.
IconGroup cursor_group(const FoundResource& r, const ImageTable& cursors, qint64* images_left,
                       std::vector<QString>* problems) {
    IconGroup g{IconGroupKind::Cursor, r.name, r.language, {}, 0, {}};
    const qint64 count = group_entries(r, images_left, problems);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = group::kSize + i * group::cursor_entry::kSize;
        quint16 width = 0, height = 0, bits = 0, id = 0;
        quint32 bytes = 0;
        r.data.u16(at + group::cursor_entry::kWidth, &width);
        r.data.u16(at + group::cursor_entry::kHeight, &height);
        r.data.u16(at + group::cursor_entry::kBitCount, &bits);
        r.data.u32(at + group::cursor_entry::kBytes, &bytes);
        r.data.u16(at + group::cursor_entry::kId, &id);
        // Without a header to say otherwise, a height of twice the width counts the mask.
        IconGroupImage image{id, width ? width : ico::kMaxSide, height ? height : ico::kMaxSide, bits, 0, false};
        if (height == 2 * width) image.height = width;
        const FoundResource* found = find_image(cursors, id, r.language);
        quint16 x = 0, y = 0;
        // A cursor resource begins with its hotspot, and the image follows. One with nothing after
        // the hotspot counts as missing.
        if (found && found->data.u16(cursor_image::kHotspotX, &x) && found->data.u16(cursor_image::kHotspotY, &y) &&
            found->data.size() > cursor_image::kSize) {
            // The group's count includes the hotspot, which the body no longer has, so it is taken
            // off before the comparison. A count too small to hold even the hotspot becomes 0
            // instead of wrapping round to a huge number.
            const ByteView body = own_bytes(*found, found->data.sub(cursor_image::kSize, found->data.size()),
                                            bytes >= cursor_image::kSize ? bytes - quint32(cursor_image::kSize) : 0);
            image.found = true;
            image.bytes = body.size();
            // This has to run before the piece is made, since the piece takes its width and height
            // from the corrected image.
            cursor_header(body, &image);
            // A CUR entry holds the hotspot in the two fields where an ICO entry has planes and
            // bits, so x and y go there.
            g.pieces.push_back(entry_piece(image.width, image.height, 0, 0, x, y, body));
        }
        g.images.push_back(image);
    }
    return g;
}

// The result has to match what icon_group_file writes, as it serves as the size to reserve and is
// charged to the budget. Two images of 100 and 200 bytes give 6 + 2 * 16 + 300 = 338. Without the
// early 0, a group with no piece would count its bare header and pass as usable().
qint64 file_size(const IconGroup& g) {
    if (g.pieces.empty()) return 0;
    qint64 size = g.kind == IconGroupKind::Icon || g.kind == IconGroupKind::Cursor ? ico::header::kSize : 0;
    for (const IconGroup::Piece& p : g.pieces) size += (p.has_entry ? ico::entry::kSize : 0) + p.data.size();
    return size;
}

// A resource name as a file name: the characters that file systems refuse or that would make it a
// path are '_'; so is a leading dot.
QString file_name_of(const ResourceId& id) {
    QString name = id.text();
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') ||
            c == QLatin1Char('>') || c == QLatin1Char('|') || c == QChar(0x7f) || c.isSurrogate())
            c = QLatin1Char('_');
    if (name.isEmpty()) name = QStringLiteral("_");
    // Just the first dot is replaced, which is enough to turn ".." into "_.", a plain name.
    if (name.startsWith(QLatin1Char('.'))) name[0] = QLatin1Char('_');
    return name;
}

}  // namespace

}  // namespace winres

using winres::FoundResource;

// The last kind shares the return after the switch, so a value outside the enumeration also gets a
// text. With no default case, a compiler can warn when a new kind is not handled.
QString program_kind_name(ProgramKind kind) {
    switch (kind) {
        case ProgramKind::Pe32:
            return QStringLiteral("PE32");
        case ProgramKind::Pe64:
            return QStringLiteral("PE32+");
        case ProgramKind::Ne:
            return QStringLiteral("NE");
        case ProgramKind::ResourceFile:
            break;
    }
    return QStringLiteral("resource file");
}

QString icon_group_kind_name(IconGroupKind kind) {
    switch (kind) {
        case IconGroupKind::Icon:
            return QStringLiteral("icon");
        case IconGroupKind::Cursor:
            return QStringLiteral("cursor");
        case IconGroupKind::AnimatedCursor:
            return QStringLiteral("animated cursor");
        case IconGroupKind::AnimatedIcon:
            break;
    }
    return QStringLiteral("animated icon");
}

// Both animated kinds share ".ani", so an animated cursor and an animated icon of one name compete
// for the same file name.
QString icon_group_extension(IconGroupKind kind) {
    switch (kind) {
        case IconGroupKind::Icon:
            return QStringLiteral(".ico");
        case IconGroupKind::Cursor:
            return QStringLiteral(".cur");
        case IconGroupKind::AnimatedCursor:
        case IconGroupKind::AnimatedIcon:
            break;
    }
    return QStringLiteral(".ani");
}

int IconGroup::missing() const {
    return int(std::count_if(images.begin(), images.end(), [](const IconGroupImage& i) { return !i.found; }));
}

// The walk for the file's kind lists the resources, the images are indexed by id, and each group
// or animated resource becomes an IconGroup. Only a failed walk is returned as a problem; damage
// found later goes into out.problems beside the groups that could be read.
Result<ProgramResources, ProgramProblem> read_program_resources(const QByteArray& data) {
    ProgramResources out;
    // QByteArray shares its bytes between copies, so the views taken from `data` below also point
    // into out.data. The pieces of the result depend on that buffer: changing out.data would leave
    // them behind.
    out.data = data;
    const ByteView file(data);
    winres::Walk walk;
    const ImageFormat format = sniff_format(data);
    quint32 header = 0;
    // This stands as the answer for data that sniff_format does not take for a program, since none
    // of the branches below then runs.
    Result<void, ProgramProblem> walked = ProgramProblem{ProgramProblem::Kind::NotProgram};
    if (format == ImageFormat::Program && starts_like_resource_file(data)) {
        walked = winres::walk_res(file, &walk);
    } else if (format == ImageFormat::Program && file.u32(mz::kNewHeader, &header) && file.has(header, 2) &&
               std::equal(ne::kSignature, ne::kSignature + 2, file.data() + header)) {
        walked = winres::walk_ne(file, header, &walk);
    } else if (format == ImageFormat::Program) {
        // What is neither a resource file nor marked as NE goes to the PE walk, which has to judge
        // for itself whether `header` leads to a PE file.
        walked = winres::walk_pe(file, header, &walk);
    }
    if (!walked) return walked.problem();
    out.kind = walk.kind;
    out.problems = std::move(walk.problems);

    // Both tables point into walk.resources, so the walk must stay as it is until the last group
    // is made. The groups keep views of the program's bytes and no pointers into the walk, and so
    // can outlive it.
    const winres::ImageTable icons = winres::image_table(walk.resources, rt::kIcon);
    const winres::ImageTable cursors = winres::image_table(walk.resources, rt::kCursor);
    qint64 images_left = kMaxGroupImages;
    // One pass per type gives the order of the groups: icons, cursors, animated cursors, animated
    // icons. It also decides who is served first from images_left and the limit on groups, which
    // all types share.
    for (quint16 type : {rt::kGroupIcon, rt::kGroupCursor, rt::kAniCursor, rt::kAniIcon})
        for (const FoundResource& r : walk.resources) {
            if (r.type != type) continue;
            if (out.groups.size() >= size_t(kMaxIconGroups)) {
                out.problems.push_back(
                    QStringLiteral("the file holds more than %1 groups: the rest are left out").arg(kMaxIconGroups));
                break;
            }
            IconGroup g;
            if (type == rt::kGroupIcon)
                g = winres::icon_group(r, icons, &images_left, &out.problems);
            else if (type == rt::kGroupCursor)
                g = winres::cursor_group(r, cursors, &images_left, &out.problems);
            else
                g = {type == rt::kAniCursor ? IconGroupKind::AnimatedCursor : IconGroupKind::AnimatedIcon,
                     r.name,
                     r.language,
                     {},
                     0,
                     {IconGroup::Piece{false, 0, 0, 0, 0, 0, 0, winres::riff_bytes(r)}}};
            // This comes after the pieces are complete; usable() and the budget in icon_group_file
            // both rely on it.
            g.file_bytes = winres::file_size(g);
            out.groups.push_back(std::move(g));
        }
    // The walk's problems stand before those of the groups, so the cut drops the groups' later
    // ones first, and the message about too many resources stays in front.
    if (out.problems.size() > winres::kMaxProblems) out.problems.resize(winres::kMaxProblems);
    return out;
}

// The empty string after the switch is reached only by a value outside the enumeration.
QString ProgramProblem::describe() const {
    switch (kind) {
        case Kind::NotProgram:
            return QStringLiteral("The file is no Windows program, library or resource file.");
        case Kind::HeadersEndEarly:
            return QStringLiteral("The program is damaged: its headers end early.");
        case Kind::UnknownOptional:
            return QStringLiteral("The program is damaged: its optional header is neither PE32 nor PE32+.");
        case Kind::TableOutside:
            return QStringLiteral("The program is damaged: its resource table lies outside the file.");
        case Kind::AlignmentTooLarge:
            return QStringLiteral("The program is damaged: its resources are aligned to 2^%1 bytes.").arg(shift);
    }
    return {};
}

QString GroupFileProblem::describe() const {
    switch (kind) {
        case Kind::NoSuchGroup:
            return QStringLiteral("There is no such group.");
        case Kind::NoImages:
            // Giving both texts in one call fills the places in a single pass, so a "%1" within
            // the resource's own name is left as it is.
            return QStringLiteral("The %1 group %2 holds no images.").arg(icon_group_kind_name(group), name);
        case Kind::ImagesMissing:
            return QStringLiteral("None of the images of the %1 group %2 is in the file.")
                .arg(icon_group_kind_name(group), name);
        case Kind::EmptyAnimation:
            return QStringLiteral("The %1 %2 is empty.").arg(icon_group_kind_name(group), name);
        case Kind::TooLarge:
            return QStringLiteral(
                       "The groups' files would grow beyond %1 MB: the file names the same images too often.")
                .arg(budget / (1024 * 1024));
    }
    return {};
}

// The directory is written first and the images after it, in the order of g.pieces; an animated
// group's one piece is copied with nothing before it. `made` grows only when the file will be
// made, so a refused group uses up none of the budget.
Result<QByteArray, GroupFileProblem> icon_group_file(const ProgramResources& resources, size_t index, qint64* made) {
    using Kind = GroupFileProblem::Kind;
    if (index >= resources.groups.size()) return GroupFileProblem{};
    const IconGroup& g = resources.groups[index];
    if (!g.usable()) {
        // Animated groups have no images by design, so the kind has to be looked at before an
        // empty list can mean NoImages.
        GroupFileProblem problem{Kind::ImagesMissing, g.kind, g.name.text()};
        if (g.images.empty() && (g.kind == IconGroupKind::Icon || g.kind == IconGroupKind::Cursor))
            problem.kind = Kind::NoImages;
        if (g.kind == IconGroupKind::AnimatedCursor || g.kind == IconGroupKind::AnimatedIcon)
            problem.kind = Kind::EmptyAnimation;
        return problem;
    }
    // A program of 1 MiB may give 2 + 4 = 6 MiB of files. The bound grows with the file because
    // many groups may name the same image, and each file gets its own copy.
    const qint64 budget = 2 * qint64(resources.data.size()) + kGroupFilesAllowance;
    if (g.file_bytes > budget - *made) return GroupFileProblem{Kind::TooLarge, g.kind, {}, budget};
    *made += g.file_bytes;
    QByteArray out;
    out.reserve(g.file_bytes);
    if (g.kind == IconGroupKind::Icon || g.kind == IconGroupKind::Cursor) {
        QByteArray header(ico::header::kSize, '\0');
        store_u16(header, ico::header::kType, g.kind == IconGroupKind::Icon ? ico::kTypeIcon : ico::kTypeCursor);
        // The count is that of the pieces, not of the images the group lists: a missing image must
        // not have an entry. It fits 16 bits, since the group's own count was read from 16.
        store_u16(header, ico::header::kCount, quint16(g.pieces.size()));
        out.append(header);
        // The first image begins after the whole directory. With two images of 100 and 200 bytes,
        // the offsets are 6 + 2 * 16 = 38 and then 138.
        qint64 offset = ico::header::kSize + qint64(g.pieces.size()) * ico::entry::kSize;
        for (const IconGroup::Piece& p : g.pieces) {
            QByteArray entry(ico::entry::kSize, '\0');
            store_u8(entry, ico::entry::kWidth, p.width);
            store_u8(entry, ico::entry::kHeight, p.height);
            store_u8(entry, ico::entry::kColorCount, p.colours);
            store_u8(entry, ico::entry::kReserved, p.reserved);
            store_u16(entry, ico::entry::kPlanes, p.planes);
            store_u16(entry, ico::entry::kBitCount, p.bits);
            store_u32(entry, ico::entry::kBytes, quint32(p.data.size()));
            store_u32(entry, ico::entry::kOffset, quint32(offset));
            out.append(entry);
            offset += p.data.size();
        }
    }
    for (const IconGroup::Piece& p : g.pieces)
        out.append(reinterpret_cast<const char*>(p.data.data()), qsizetype(p.data.size()));
    return out;
}

// The result holds indexes into resources.groups, fit for icon_group_file, and is empty when
// nothing matches. One id may give several, for instance one for each language. Without a prefix,
// animated groups match too, and a string name "7" matches just as the number 7 does.
std::vector<size_t> find_icon_groups(const ProgramResources& resources, const QString& id,
                                     std::optional<quint16> language) {
    std::vector<size_t> found;
    // "icon:7" and "cursor:7" tell the icon and the cursor group of one id apart.
    std::optional<IconGroupKind> kind;
    QString name = id;
    for (IconGroupKind k : {IconGroupKind::Icon, IconGroupKind::Cursor}) {
        const QString prefix = icon_group_kind_name(k) + QLatin1Char(':');
        // The prefix is looked for in `id`, not in the shortened name, so at most one is taken
        // off: "icon:cursor:7" looks for an icon group called "cursor:7".
        if (id.startsWith(prefix, Qt::CaseInsensitive)) {
            kind = k;
            name = id.mid(prefix.size());
        }
    }
    for (size_t i = 0; i < resources.groups.size(); ++i) {
        const IconGroup& g = resources.groups[i];
        if (kind && g.kind != *kind) continue;
        if (g.name.text().compare(name, Qt::CaseInsensitive) != 0) continue;
        if (language && g.language != *language) continue;
        found.push_back(i);
    }
    return found;
}

// The first pass collects the languages of each file name, and the second gives out the names,
// because the first group of a name must already know whether another language follows. Names are
// compared with their case folded, so that they stay apart on file systems that ignore case.
std::vector<QString> icon_group_file_names(const ProgramResources& resources) {
    // Names that come in several languages carry the language.
    std::map<std::pair<QString, QString>, std::set<quint16>> languages;
    for (const IconGroup& g : resources.groups)
        languages[{winres::file_name_of(g.name).toCaseFolded(), icon_group_extension(g.kind)}].insert(g.language);
    std::vector<QString> names;
    QSet<QString> taken;
    std::map<QString, int> next;  // by base name: the number its next repetition gets
    for (const IconGroup& g : resources.groups) {
        const QString extension = icon_group_extension(g.kind);
        QString base = winres::file_name_of(g.name);
        if (languages[{base.toCaseFolded(), extension}].size() > 1) base += QStringLiteral("-%1").arg(g.language);
        QString name = base + extension;
        // The counter lives on between groups, so many groups of one name do not each try again
        // from 2. Three icon groups 7 in one language give "7.ico", "7-2.ico" and "7-3.ico". If a
        // group called "7-2" already took the second name, the loop moves on to the next free
        // number.
        int& n = next.try_emplace((base + extension).toCaseFolded(), 2).first->second;
        while (taken.contains(name.toCaseFolded())) name = QStringLiteral("%1-%2%3").arg(base).arg(n++).arg(extension);
        taken.insert(name.toCaseFolded());
        names.push_back(name);
    }
    return names;
}

}  // namespace glimmer
