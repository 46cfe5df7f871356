#pragma once

// The icons and cursors inside Windows programs and libraries: the resources of PE files
// (32- and 64-bit .exe, .dll, .cpl, .scr, .mun), of 16-bit NE files (.icl, old .exe and .dll)
// and of compiled resource files (.res).
//
// Every icon group (RT_GROUP_ICON) and cursor group (RT_GROUP_CURSOR) becomes the file that a
// stand-alone ICO or CUR would be: the group's images byte for byte, in the group's order,
// behind a directory made from the group's. An animated cursor or icon (RT_ANICURSOR,
// RT_ANIICON) is a whole ANI file already and is given as it is.
//
// Nothing of a program is run, loaded or interpreted: only its headers, its section table and
// its resource tree are read, each read checked against the bytes really present. The walks are
// bounded for the whole file: the resource tree's depth (type, name, language), the entries of
// all its directories together, a directory reached twice (a loop, or a tree that shares its
// branches) is read once, and the groups' files together stay within a budget that grows with
// the file, however often its groups name the same image.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "codecs/byte_view.h"

#include "result/result.h"

namespace glimmer {

// The most entries of a file's resource directories together, of an NE file's resource table,
// or of a resource file's resources, that are read.
inline constexpr qint64 kMaxResourceEntries = 1 << 18;
// The most icon, cursor and animated groups of one file, and the most images that its groups
// name together.
inline constexpr int kMaxIconGroups = 16384;
inline constexpr qint64 kMaxGroupImages = 1 << 16;
// The longest resource name kept, in UTF-16 units; longer names are cut.
inline constexpr int kMaxResourceNameLength = 255;
// The groups' files together: at most this much more than twice the file.
inline constexpr qint64 kGroupFilesAllowance = 4 * 1024 * 1024;

// What a resource is called: a number, or a name (a string, in NE files upper case).
struct ResourceId {
    bool is_name = false;
    quint16 id = 0;
    QString name;
    // "7" or "FOLDER": the number, or the name as it is.
    QString text() const { return is_name ? name : QString::number(id); }
    bool operator==(const ResourceId&) const = default;
};

enum class ProgramKind {
    Pe32,          // a 32-bit PE program or library
    Pe64,          // a 64-bit (PE32+) one
    Ne,            // a 16-bit NE program, library or icon library
    ResourceFile,  // a compiled resource file (.res)
};

// "PE32", "PE32+", "NE", "resource file".
QString program_kind_name(ProgramKind kind);

enum class IconGroupKind {
    Icon,            // RT_GROUP_ICON: an ICO file
    Cursor,          // RT_GROUP_CURSOR: a CUR file
    AnimatedCursor,  // RT_ANICURSOR: an ANI file
    AnimatedIcon,    // RT_ANIICON: an ANI file
};

// "icon", "cursor", "animated cursor", "animated icon"; and the extension of its file (".ico",
// ".cur", ".ani").
QString icon_group_kind_name(IconGroupKind kind);
QString icon_group_extension(IconGroupKind kind);

// One image of an icon or cursor group, as its directory entry in the group's file states it.
struct IconGroupImage {
    quint16 id = 0;  // the RT_ICON or RT_CURSOR resource the group names
    int width = 0;   // pixels (256 where the group says 0)
    int height = 0;
    int bits_per_pixel = 0;  // as the group states it (a cursor's: its image's header)
    qint64 bytes = 0;        // of the image in the group's file
    bool found = false;      // the file holds the image the group names
};

struct IconGroup {
    IconGroupKind kind = IconGroupKind::Icon;
    ResourceId name;
    quint16 language = 0;                // the Windows language id (0 in NE files: they have none)
    std::vector<IconGroupImage> images;  // in the group's order; none for an animated group
    qint64 file_bytes = 0;               // of the group's file
    // Images that the group names and the file lacks: they are left out of the group's file.
    int missing() const;
    // A group without any image that the file holds (or an animated one without bytes) has no
    // file to give.
    bool usable() const { return file_bytes > 0; }

    // Where the group's file comes from (views into the program's bytes): for an icon or a
    // cursor, the fields of its directory entry (a cursor's hotspot in planes and bits).
    struct Piece {
        bool has_entry = false;
        quint8 width = 0, height = 0, colours = 0, reserved = 0;
        quint16 planes = 0, bits = 0;
        ByteView data;
    };
    std::vector<Piece> pieces;
};

struct ProgramResources {
    ProgramKind kind = ProgramKind::Pe32;
    std::vector<IconGroup> groups;  // by type (icons, cursors, animated), then as the file orders them
    // Resources that could not be read (outside the file, in a damaged directory, a loop): the
    // groups are read as far as the file allows, and these say what was left out.
    std::vector<QString> problems;

    QByteArray data;  // the program's bytes, which the groups' pieces view
};

// Why nothing of a program could be read, as a kind and the facts its sentence needs;
// describe() is the one place that words it.
struct ProgramProblem {
    enum class Kind {
        NotProgram,         // no PE, NE or resource file
        HeadersEndEarly,    // the headers end before their fields
        UnknownOptional,    // the optional header is neither PE32 nor PE32+
        TableOutside,       // the resource table lies outside the file
        AlignmentTooLarge,  // the NE resources are aligned to 2^`shift` bytes
    };
    Kind kind = Kind::NotProgram;
    int shift = 0;

    QString describe() const;
};

// The icon, cursor and animated groups of the program, library or resource file `data`.
// The problem for data that is no PE, NE or resource file, or whose resource table cannot be
// found; a file without any group is no problem (groups is empty).
Result<ProgramResources, ProgramProblem> read_program_resources(const QByteArray& data);

// Why a group's file was not made, as a kind and the facts its sentence needs; describe() is
// the one place that words it.
struct GroupFileProblem {
    enum class Kind {
        NoSuchGroup,     // the index names no group
        NoImages,        // the icon or cursor group `name` lists no image
        ImagesMissing,   // none of the images the group `name` lists is in the file
        EmptyAnimation,  // the animated cursor or icon `name` has no bytes
        TooLarge,        // the groups' files would grow beyond `budget` bytes
    };
    Kind kind = Kind::NoSuchGroup;
    IconGroupKind group = IconGroupKind::Icon;
    QString name;
    qint64 budget = 0;

    QString describe() const;
};

// The ICO, CUR or ANI file of `resources.groups[index]`; the problem when the group is not
// usable or the groups' files made so far from `resources` would grow beyond their budget
// (twice the program's bytes and kGroupFilesAllowance). `made` counts the bytes of the files
// made so far; callers that make several groups' files pass the same counter.
Result<QByteArray, GroupFileProblem> icon_group_file(const ProgramResources& resources, size_t index, qint64* made);

// The groups that `--group ID` names: those whose name's text is `id` (an id matches the number
// it writes, a name its text, in any case), of `language` when given. "icon:ID" and "cursor:ID"
// name only the groups of that kind.
std::vector<size_t> find_icon_groups(const ProgramResources& resources, const QString& id,
                                     std::optional<quint16> language = std::nullopt);

// A file name for each group, in order: its id or name (characters that no file name can hold
// made '_'), then "-LANGUAGE" where one name comes in several languages, "-2", "-3", ... where
// two would still be the same (in any case), then the kind's extension.
std::vector<QString> icon_group_file_names(const ProgramResources& resources);

}  // namespace glimmer
