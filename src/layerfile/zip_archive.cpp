// Reading and writing ZIP archives in memory through libzip, loaded on first use.
#include "layerfile/zip_archive.h"

#include <set>

#include "codecs/byte_view.h"
#include "codecs/zip_format.h"
#include "layerfile/zip_library.h"

namespace glimmer {

namespace {

using Kind = LayerFileProblem::Kind;

bool u64(const ByteView& v, qint64 at, quint64* out) {
    quint32 low = 0, high = 0;
    if (!v.u32(at, &low) || !v.u32(at + 4, &high)) return false;
    *out = (quint64(high) << 32) | low;
    return true;
}

bool damaged(LayerFileProblem* problem, const QString& why) {
    return problem->fail_with(Kind::Damaged, why);
}

// Where the end of central directory record starts: the last signature in the final span of
// the archive whose comment ends inside the data; -1 when there is none.
qint64 find_end_record(const ByteView& v) {
    const qint64 lowest = std::max<qint64>(0, v.size() - zip::end::kSearchSpan);
    for (qint64 at = v.size() - zip::end::kSize; at >= lowest; --at) {
        quint32 signature = 0;
        quint16 comment = 0;
        if (v.u32(at, &signature) && signature == zip::end::kSignature &&
            v.u16(at + zip::end::kCommentLength, &comment) && v.has(at, zip::end::kSize + comment))
            return at;
    }
    return -1;
}

// The smallest central directory header: the fixed part with an empty name.
constexpr qint64 kSmallestCentralHeader = zip::central::kName;

}  // namespace

bool check_zip_directory(const QByteArray& data, const ArchiveLimits& limits, LayerFileProblem* problem) {
    const ByteView v(data);
    const qint64 end = find_end_record(v);
    if (end < 0) return damaged(problem, QStringLiteral("no end of central directory"));
    quint16 entries16 = 0;
    quint32 size32 = 0, offset32 = 0;
    v.u16(end + zip::end::kEntries, &entries16);
    v.u32(end + zip::end::kDirectorySize, &size32);
    v.u32(end + zip::end::kDirectoryOffset, &offset32);
    quint64 entries = entries16, size = size32, offset = offset32;
    if (entries16 == 0xffff || size32 == 0xffffffff || offset32 == 0xffffffff) {
        // ZIP64: the counts are in a record of their own, which the locator before this one finds.
        const qint64 locator = end - zip::end64_locator::kSize;
        quint32 signature = 0, record_signature = 0;
        quint64 record = 0;
        if (v.u32(locator, &signature) && signature == zip::end64_locator::kSignature &&
            u64(v, locator + zip::end64_locator::kRecordOffset, &record) && record < quint64(v.size()) &&
            v.u32(qint64(record), &record_signature) && record_signature == zip::end64::kSignature &&
            u64(v, qint64(record) + zip::end64::kEntries, &entries) &&
            u64(v, qint64(record) + zip::end64::kDirectorySize, &size) &&
            u64(v, qint64(record) + zip::end64::kDirectoryOffset, &offset)) {
        } else if (entries16 == 0xffff && size32 != 0xffffffff) {
            // A plain archive of exactly 65535 files states that count itself.
        } else {
            return damaged(problem, QStringLiteral("its ZIP64 end record is missing"));
        }
    }
    if (entries > quint64(limits.files))
        return problem->fail(Kind::TooManyFiles, {}, qint64(std::min<quint64>(entries, quint64(INT64_MAX))),
                             limits.files);
    if (size > quint64(v.size()) || offset > quint64(v.size()) - size)
        return damaged(problem, QStringLiteral("its central directory lies outside the file"));
    if (entries * quint64(kSmallestCentralHeader) > size)
        return damaged(problem, QStringLiteral("its central directory is too small for the files it counts"));
    return true;
}

// ---- Reading --------------------------------------------------------------------------------------

struct ZipReader::State {
    const ZipLibrary* z = nullptr;
    zip_t* archive = nullptr;
    ~State() {
        if (archive) z->zip_discard(archive);
    }
};

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

bool ZipReader::open(const QByteArray& data, const ArchiveLimits& limits, LayerFileProblem* problem) {
    limits_ = limits;
    files_.clear();
    read_total_ = 0;
    d_ = std::make_unique<State>();
    if (!check_zip_directory(data, limits, problem)) return false;
    QString unloaded;
    const ZipLibrary* z = zip_library(&unloaded);
    if (!z) return problem->fail_with(Kind::NoZipLibrary, unloaded, QString::fromLatin1(zip_library_name()));
    d_->z = z;

    zip_error_t error;
    z->zip_error_init(&error);
    zip_source_t* source = z->zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
    if (!source) {
        const QString why = QString::fromUtf8(z->zip_error_strerror(&error));
        z->zip_error_fini(&error);
        return damaged(problem, why);
    }
    d_->archive = z->zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!d_->archive) {
        z->zip_source_free(source);
        if (z->zip_error_code_zip(&error) == ZIP_ER_EXISTS) {
            z->zip_error_fini(&error);
            return problem->fail(Kind::DuplicateName);
        }
        const QString why = QString::fromUtf8(z->zip_error_strerror(&error));
        z->zip_error_fini(&error);
        return damaged(problem, why.toLower());
    }
    z->zip_error_fini(&error);

    const zip_int64_t count = z->zip_get_num_entries(d_->archive, 0);
    if (count < 0 || count > limits.files) return problem->fail(Kind::TooManyFiles, {}, count, limits.files);
    std::set<QString> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        z->zip_stat_init(&st);
        if (z->zip_stat_index(d_->archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return damaged(problem, QStringLiteral("a file of it cannot be listed"));
        ZipFile file;
        file.name = QString::fromUtf8(st.name);
        file.size = (st.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(st.size, INT64_MAX)) : 0;
        file.stored_size =
            (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(std::min<zip_uint64_t>(st.comp_size, INT64_MAX)) : 0;
        file.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : 0;
        file.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        file.index = zip_uint64_t(i);
        if (!names.insert(file.name).second) return problem->fail(Kind::DuplicateName, file.name);
        files_.push_back(std::move(file));
    }
    return true;
}

const ZipFile* ZipReader::find(const QString& name) const {
    for (const ZipFile& file : files_)
        if (file.name == name) return &file;
    return nullptr;
}

bool ZipReader::read(const QString& name, qint64 max_bytes, QByteArray* out, LayerFileProblem* problem) {
    out->clear();
    const ZipFile* file = find(name);
    if (!file || !d_ || !d_->archive) return problem->fail(Kind::MissingFile, name);
    if (file->encrypted) return problem->fail(Kind::UnreadableFile, name, -1);
    if (file->method != zip::kStored && file->method != zip::kDeflated)
        return problem->fail(Kind::UnreadableFile, name, file->method);
    const qint64 most = std::min(max_bytes, limits_.file_bytes);
    if (file->size > most) return problem->fail(Kind::FileTooLarge, name, file->size, most);
    if (file->size > limits_.total_bytes - read_total_)
        return problem->fail(Kind::TooMuchData, name, 0, limits_.total_bytes);
    if (file->size > limits_.ratio_floor && file->size / std::max<qint64>(file->stored_size, 1) > limits_.ratio)
        return problem->fail(Kind::Overpacked, name, file->size, file->stored_size);

    const ZipLibrary* z = d_->z;
    zip_file_t* f = z->zip_fopen_index(d_->archive, file->index, 0);
    if (!f) return damaged(problem, QString::fromUtf8(z->zip_error_strerror(z->zip_get_error(d_->archive))).toLower());
    // One byte more than stated, to see whether it gives more.
    QByteArray bytes(file->size + 1, Qt::Uninitialized);
    qint64 got = 0;
    bool failed = false;
    while (got < bytes.size()) {
        const zip_int64_t n = z->zip_fread(f, bytes.data() + got, zip_uint64_t(bytes.size() - got));
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        got += n;
    }
    const QString why = failed ? QString::fromUtf8(z->zip_file_strerror(f)).toLower() : QString();
    z->zip_fclose(f);
    if (failed) return damaged(problem, why);
    if (got != file->size) return problem->fail(Kind::SizeMismatch, name, file->size);
    bytes.truncate(got);
    read_total_ += got;
    *out = std::move(bytes);
    return true;
}

// ---- Writing --------------------------------------------------------------------------------------

void ZipWriter::add(const QString& name, const QByteArray& data, Compression compression) {
    files_.push_back({name, data, compression});
}

QByteArray ZipWriter::finish(QString* error) {
    std::set<QString> names;
    for (const Pending& file : files_) {
        if (!names.insert(file.name).second) {
            *error = QStringLiteral("Two files of the archive would be called “%1”.").arg(file.name);
            return {};
        }
    }
    QString unloaded;
    const ZipLibrary* z = zip_library(&unloaded);
    if (!z) {
        *error = QStringLiteral("The archive cannot be made: the ZIP library %1 cannot be loaded (%2).")
                     .arg(QString::fromLatin1(zip_library_name()), unloaded);
        return {};
    }
    zip_error_t zerror;
    z->zip_error_init(&zerror);
    zip_source_t* buffer = z->zip_source_buffer_create(nullptr, 0, 0, &zerror);
    const auto fail = [&](const char* why) {
        *error = QStringLiteral("The archive cannot be made: %1.").arg(QString::fromUtf8(why));
        z->zip_error_fini(&zerror);
        return QByteArray();
    };
    if (!buffer) return fail(z->zip_error_strerror(&zerror));
    z->zip_source_keep(buffer);
    zip_t* archive = z->zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        z->zip_source_free(buffer);
        return fail(z->zip_error_strerror(&zerror));
    }
    // Every file dated 1980-01-01 00:00, the first day ZIP can state: the bytes depend on the
    // files alone.
    constexpr zip_uint16_t kDosTime = 0, kDosDate = (0 << 9) | (1 << 5) | 1;
    for (const Pending& file : files_) {
        zip_source_t* data = z->zip_source_buffer(archive, file.data.constData(), zip_uint64_t(file.data.size()), 0);
        const zip_int64_t index =
            data ? z->zip_file_add(archive, file.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (data) z->zip_source_free(data);
            const QByteArray why = z->zip_error_strerror(z->zip_get_error(archive));
            z->zip_discard(archive);
            z->zip_source_free(buffer);
            return fail(why.constData());
        }
        const bool stored = file.compression == Compression::Store;
        z->zip_set_file_compression(archive, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                    stored ? 0 : 9);
        z->zip_file_set_dostime(archive, zip_uint64_t(index), kDosTime, kDosDate, 0);
    }
    if (z->zip_close(archive) != 0) {
        const QByteArray why = z->zip_error_strerror(z->zip_get_error(archive));
        z->zip_discard(archive);
        z->zip_source_free(buffer);
        return fail(why.constData());
    }
    QByteArray out;
    if (z->zip_source_open(buffer) == 0) {
        z->zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = z->zip_source_tell(buffer);
        z->zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            out.resize(size);
            if (z->zip_source_read(buffer, out.data(), zip_uint64_t(size)) != size) out.clear();
        }
        z->zip_source_close(buffer);
    }
    z->zip_source_free(buffer);
    z->zip_error_fini(&zerror);
    if (out.isEmpty()) *error = QStringLiteral("The archive cannot be made: its bytes cannot be read back.");
    return out;
}

}  // namespace glimmer
