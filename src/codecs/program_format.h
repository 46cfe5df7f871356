#pragma once

// The layouts of Windows programs and resource files, as far as their icon resources need: the
// DOS stub, the PE headers, sections and resource directory (32- and 64-bit programs and
// libraries), the NE header and resource table (16-bit programs and icon libraries), the
// compiled resource file (.res) and the icon and cursor groups. For the sniffer and the
// resource reader alike. Integers are little-endian.

#include <QtGlobal>

namespace glimmer {

// The DOS header that every PE and NE file starts with.
namespace mz {
inline constexpr char kMagic[2] = {'M', 'Z'};
inline constexpr qint64 kNewHeader = 0x3c;  // u32: where the PE or NE header starts
inline constexpr qint64 kSize = 0x40;
}  // namespace mz

namespace pe {
inline constexpr char kSignature[4] = {'P', 'E', '\0', '\0'};

// The COFF file header, right after the signature.
namespace coff {
inline constexpr qint64 kAt = 4;                   // from the start of the signature
inline constexpr qint64 kMachine = 0;              // u16
inline constexpr qint64 kSections = 2;             // u16
inline constexpr qint64 kOptionalHeaderSize = 16;  // u16
inline constexpr qint64 kSize = 20;
}  // namespace coff

// The optional header, right after the COFF header: the PE32 and PE32+ layouts differ in where
// the data directories start.
namespace optional {
inline constexpr qint64 kMagic = 0;  // u16: kMagic32 or kMagic64
inline constexpr quint16 kMagic32 = 0x10b;
inline constexpr quint16 kMagic64 = 0x20b;
inline constexpr qint64 kDirectoryCount32 = 92;  // u32, NumberOfRvaAndSizes
inline constexpr qint64 kDirectoryCount64 = 108;
inline constexpr qint64 kDirectories32 = 96;  // the data directories, 8 bytes each
inline constexpr qint64 kDirectories64 = 112;
}  // namespace optional

// A data directory: where one table lies in memory.
namespace directory {
inline constexpr qint64 kRva = 0;   // u32
inline constexpr qint64 kSize = 4;  // u32
inline constexpr qint64 kEntrySize = 8;
inline constexpr int kResources = 2;  // the index of the resource table
}  // namespace directory

// A section header; the table follows the optional header.
namespace section {
inline constexpr qint64 kVirtualSize = 8;      // u32
inline constexpr qint64 kVirtualAddress = 12;  // u32
inline constexpr qint64 kRawSize = 16;         // u32, SizeOfRawData
inline constexpr qint64 kRawPointer = 20;      // u32, PointerToRawData
inline constexpr qint64 kSize = 40;
}  // namespace section

// IMAGE_RESOURCE_DIRECTORY: a table of entries, named entries first. Offsets in the tree are
// from the start of the resource table.
namespace resource_dir {
inline constexpr qint64 kNamedEntries = 12;  // u16
inline constexpr qint64 kIdEntries = 14;     // u16
inline constexpr qint64 kSize = 16;
}  // namespace resource_dir

// IMAGE_RESOURCE_DIRECTORY_ENTRY, right after its directory.
namespace resource_entry {
inline constexpr qint64 kName = 0;    // u32: an id, or with kIsString an offset to a counted UTF-16 string
inline constexpr qint64 kTarget = 4;  // u32: with kIsDirectory a directory's offset, else a data entry's
inline constexpr qint64 kSize = 8;
inline constexpr quint32 kIsString = 0x80000000u;
inline constexpr quint32 kIsDirectory = 0x80000000u;
}  // namespace resource_entry

// IMAGE_RESOURCE_DATA_ENTRY: where the resource's bytes are.
namespace resource_data {
inline constexpr qint64 kRva = 0;   // u32, an address in memory (not an offset in the tree)
inline constexpr qint64 kSize = 4;  // u32
inline constexpr qint64 kEntrySize = 16;
}  // namespace resource_data
}  // namespace pe

namespace ne {
inline constexpr char kSignature[2] = {'N', 'E'};
inline constexpr qint64 kResourceTable = 0x24;  // u16, from the start of the NE header
inline constexpr qint64 kResidentNames = 0x26;  // u16, from the start of the NE header: where the table ends

// The resource table: an alignment shift, then TYPEINFO records up to a type id of 0, then the
// names (each a length byte and that many characters).
namespace table {
inline constexpr qint64 kAlignShift = 0;  // u16
inline constexpr qint64 kTypes = 2;
}  // namespace table
namespace type_info {
inline constexpr qint64 kTypeId = 0;  // u16: with kIsId an id, else the offset of a name in the table
inline constexpr qint64 kCount = 2;   // u16
inline constexpr qint64 kSize = 8;    // then kCount NAMEINFO records
}  // namespace type_info
namespace name_info {
inline constexpr qint64 kOffset = 0;  // u16, in units of 1 << shift from the file's start
inline constexpr qint64 kLength = 2;  // u16, in the same units
inline constexpr qint64 kId = 6;      // u16: as a type id
inline constexpr qint64 kSize = 12;
}  // namespace name_info
inline constexpr quint16 kIsId = 0x8000;
}  // namespace ne

// A compiled resource file (.res): resources one after the other, each a header and its data,
// both padded to 4 bytes. The first is an empty resource of type 0, which marks the file.
namespace res {
inline constexpr qint64 kDataSize = 0;    // u32
inline constexpr qint64 kHeaderSize = 4;  // u32
inline constexpr qint64 kType = 8;        // 0xffff and a u16 id, or a UTF-16 string ending in 0; then the name
// After the name, aligned to 4 bytes: DataVersion u32, MemoryFlags u16, LanguageId u16,
// Version u32, Characteristics u32.
inline constexpr qint64 kLanguageAfterName = 6;
inline constexpr qint64 kTrailerSize = 16;
inline constexpr quint16 kIdMarker = 0xffff;
// The empty resource that starts every 32-bit resource file.
inline constexpr unsigned char kFileStart[16] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xff, 0xff, 0, 0, 0xff, 0xff, 0, 0};
}  // namespace res

// The resource types that hold icons and cursors.
namespace rt {
inline constexpr quint16 kCursor = 1;
inline constexpr quint16 kIcon = 3;
inline constexpr quint16 kGroupCursor = 12;
inline constexpr quint16 kGroupIcon = 14;
inline constexpr quint16 kAniCursor = 21;
inline constexpr quint16 kAniIcon = 22;
}  // namespace rt

// An icon or cursor group (GRPICONDIR): the header of an ICO file, then 14-byte entries that
// name their image by resource id instead of giving its offset.
namespace group {
inline constexpr qint64 kType = 2;   // u16: 1 icons, 2 cursors
inline constexpr qint64 kCount = 4;  // u16
inline constexpr qint64 kSize = 6;
namespace icon_entry {                    // the first 12 bytes are those of an ICO directory entry
inline constexpr qint64 kWidth = 0;       // u8
inline constexpr qint64 kHeight = 1;      // u8
inline constexpr qint64 kColorCount = 2;  // u8
inline constexpr qint64 kReserved = 3;    // u8
inline constexpr qint64 kPlanes = 4;      // u16
inline constexpr qint64 kBitCount = 6;    // u16
inline constexpr qint64 kBytes = 8;       // u32
inline constexpr qint64 kId = 12;         // u16
inline constexpr qint64 kSize = 14;
}  // namespace icon_entry
namespace cursor_entry {
inline constexpr qint64 kWidth = 0;     // u16
inline constexpr qint64 kHeight = 2;    // u16, the bitmap's with its mask (twice the cursor's) in most files
inline constexpr qint64 kPlanes = 4;    // u16
inline constexpr qint64 kBitCount = 6;  // u16
inline constexpr qint64 kBytes = 8;     // u32, with the hotspot
inline constexpr qint64 kId = 12;       // u16
inline constexpr qint64 kSize = 14;
}  // namespace cursor_entry
}  // namespace group

// A cursor image resource starts with its hotspot, then holds what a CUR file's entry holds.
namespace cursor_image {
inline constexpr qint64 kHotspotX = 0;  // u16
inline constexpr qint64 kHotspotY = 2;  // u16
inline constexpr qint64 kSize = 4;
}  // namespace cursor_image

}  // namespace glimmer
