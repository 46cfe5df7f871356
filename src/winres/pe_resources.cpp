// The resource tree of a PE file (32- and 64-bit programs and libraries): the headers, the
// section table that maps the tree's addresses to the file, then three levels of directories,
// type, name and language, down to the data entries.
#include <algorithm>
#include <set>

#include "codecs/program_format.h"
#include "winres/resource_walk.h"

namespace glimmer::winres {

namespace {

struct Section {
    quint32 address = 0;  // in memory
    quint32 extent = 0;   // in memory: the larger of its virtual and raw sizes
    quint32 raw_pointer = 0;
    quint32 raw_size = 0;
};

// Maps addresses in memory to the bytes of the file that hold them.
class AddressMap {
public:
    AddressMap(const ByteView& file, std::vector<Section> sections) : file_(file), sections_(std::move(sections)) {
        std::sort(sections_.begin(), sections_.end(),
                  [](const Section& a, const Section& b) { return a.address < b.address; });
    }

    // The bytes of the file from address `rva` to the end of its section's raw data; an empty
    // view when no section's raw data holds the address.
    ByteView from(quint32 rva) const {
        // The last section that starts at or below the address: sections do not overlap, so no
        // other can hold it.
        auto it = std::upper_bound(sections_.begin(), sections_.end(), rva,
                                   [](quint32 v, const Section& s) { return v < s.address; });
        if (it == sections_.begin()) return {};
        --it;
        const qint64 into = qint64(rva) - it->address;
        if (into >= it->extent || into >= it->raw_size) return {};
        return file_.sub(qint64(it->raw_pointer) + into, qint64(it->raw_size) - into);
    }

private:
    ByteView file_;
    std::vector<Section> sections_;
};

class TreeWalk {
public:
    TreeWalk(const ByteView& tree, const AddressMap& map, Walk* walk) : tree_(tree), map_(map), walk_(walk) {}

    void types() {
        for_each_entry(
            0, [] { return QStringLiteral("the resource table"); },
            [&](const ResourceId& type, quint32 target) {
                // Named types are no icons.
                if (type.is_name || !wanted_type(type.id)) return;
                if (!(target & pe::resource_entry::kIsDirectory)) {
                    walk_->problem(QStringLiteral("the resources of type %1 have no directory").arg(type.id));
                    return;
                }
                names(type.id, target & ~pe::resource_entry::kIsDirectory);
            });
    }

private:
    void names(quint16 type, quint32 at) {
        for_each_entry(
            at, [&] { return QStringLiteral("a directory of type %1").arg(type); },
            [&](const ResourceId& name, quint32 target) {
                if (!(target & pe::resource_entry::kIsDirectory)) {
                    walk_->problem(QStringLiteral("the resource %1 of type %2 has no language directory")
                                       .arg(name.text())
                                       .arg(type));
                    return;
                }
                languages(type, name, target & ~pe::resource_entry::kIsDirectory);
            });
    }

    void languages(quint16 type, const ResourceId& name, quint32 at) {
        const auto what = [&] { return QStringLiteral("the resource %1 of type %2").arg(name.text()).arg(type); };
        for_each_entry(
            at, [&] { return QStringLiteral("the directory of the resource %1").arg(name.text()); },
            [&](const ResourceId& language, quint32 target) {
                // A fourth level has no meaning: the tree ends at the languages.
                if (target & pe::resource_entry::kIsDirectory) {
                    walk_->problem(what() + QStringLiteral(" goes deeper than its languages"));
                    return;
                }
                quint32 rva = 0, size = 0;
                if (!tree_.u32(qint64(target) + pe::resource_data::kRva, &rva) ||
                    !tree_.u32(qint64(target) + pe::resource_data::kSize, &size)) {
                    walk_->problem(what() + QStringLiteral(" has its data entry outside the resource table"));
                    return;
                }
                const ByteView bytes = map_.from(rva);
                if (!bytes.has(0, size)) {
                    walk_->problem(what() + QStringLiteral(" lies outside the file"));
                    return;
                }
                walk_->resources.push_back(
                    {type, name, language.is_name ? quint16(0) : language.id, bytes.sub(0, size), 0});
            });
    }

    // Calls `each(name, target)` for every entry of the directory at `at`, within the budget of
    // entries; a directory reached before, or one outside the table, is skipped with a problem
    // about `what()` (made only then).
    template <typename What, typename Each>
    void for_each_entry(quint32 at, What what, Each each) {
        if (!visited_.insert(at).second) {
            walk_->problem(what() + QStringLiteral(" is reached twice: the resource tree has a loop"));
            return;
        }
        quint16 named = 0, ids = 0;
        if (!tree_.u16(qint64(at) + pe::resource_dir::kNamedEntries, &named) ||
            !tree_.u16(qint64(at) + pe::resource_dir::kIdEntries, &ids)) {
            walk_->problem(what() + QStringLiteral(" lies outside the resource table"));
            return;
        }
        const qint64 first = qint64(at) + pe::resource_dir::kSize;
        const qint64 count = qint64(named) + ids;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 entry = first + i * pe::resource_entry::kSize;
            quint32 name = 0, target = 0;
            if (!tree_.u32(entry + pe::resource_entry::kName, &name) ||
                !tree_.u32(entry + pe::resource_entry::kTarget, &target)) {
                walk_->problem(what() + QStringLiteral(" has entries past the end of the resource table"));
                return;
            }
            if (!walk_->take_entry()) return;
            ResourceId id;
            if (name & pe::resource_entry::kIsString) {
                id.is_name = true;
                const qint64 string_at = name & ~pe::resource_entry::kIsString;
                quint16 length = 0;
                if (!tree_.u16(string_at, &length) || !tree_.has(string_at + 2, 2 * qint64(length))) {
                    walk_->problem(what() + QStringLiteral(" names an entry outside the resource table"));
                    continue;
                }
                id.name = utf16_name(tree_, string_at + 2, length);
            } else {
                id.id = quint16(name & 0xffff);
            }
            each(id, target);
        }
    }

    ByteView tree_;
    const AddressMap& map_;
    Walk* walk_;
    std::set<quint32> visited_;
};

}  // namespace

Result<void, ProgramProblem> walk_pe(const ByteView& file, qint64 pe_header, Walk* walk) {
    const qint64 coff = pe_header + pe::coff::kAt;
    quint16 sections = 0, optional_size = 0, magic = 0;
    const qint64 optional = coff + pe::coff::kSize;
    if (!file.u16(coff + pe::coff::kSections, &sections) ||
        !file.u16(coff + pe::coff::kOptionalHeaderSize, &optional_size) ||
        !file.u16(optional + pe::optional::kMagic, &magic)) {
        return ProgramProblem{ProgramProblem::Kind::HeadersEndEarly};
    }
    if (magic != pe::optional::kMagic32 && magic != pe::optional::kMagic64) {
        return ProgramProblem{ProgramProblem::Kind::UnknownOptional};
    }
    const bool wide = magic == pe::optional::kMagic64;
    walk->kind = wide ? ProgramKind::Pe64 : ProgramKind::Pe32;
    quint32 directories = 0, rva = 0;
    const qint64 directories_at = optional + (wide ? pe::optional::kDirectories64 : pe::optional::kDirectories32);
    const qint64 resources_at = directories_at + pe::directory::kResources * pe::directory::kEntrySize;
    // The data directories lie inside the optional header: beyond its stated size they are not.
    if (!file.u32(optional + (wide ? pe::optional::kDirectoryCount64 : pe::optional::kDirectoryCount32),
                  &directories) ||
        directories <= quint32(pe::directory::kResources) ||
        resources_at + pe::directory::kEntrySize > optional + optional_size ||
        !file.u32(resources_at + pe::directory::kRva, &rva) || rva == 0)
        return {};  // no resource table: no resources

    std::vector<Section> table;
    const qint64 first = optional + optional_size;
    for (qint64 i = 0; i < sections; ++i) {
        const qint64 at = first + i * pe::section::kSize;
        Section s;
        quint32 virtual_size = 0;
        if (!file.u32(at + pe::section::kVirtualSize, &virtual_size) ||
            !file.u32(at + pe::section::kVirtualAddress, &s.address) ||
            !file.u32(at + pe::section::kRawSize, &s.raw_size) ||
            !file.u32(at + pe::section::kRawPointer, &s.raw_pointer)) {
            walk->problem(
                QStringLiteral("the section table ends early, after %1 of its %2 sections").arg(i).arg(sections));
            break;
        }
        s.extent = std::max(virtual_size, s.raw_size);
        table.push_back(s);
    }
    const AddressMap map(file, std::move(table));
    const ByteView tree = map.from(rva);
    if (tree.size() < pe::resource_dir::kSize) {
        return ProgramProblem{ProgramProblem::Kind::TableOutside};
    }
    TreeWalk(tree, map, walk).types();
    return {};
}

}  // namespace glimmer::winres
