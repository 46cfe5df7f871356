// A cursor theme from a folder of cursors named by role: the X11 theme and the Windows set.
#include "cursors/cursor_theme.h"

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "anifile/ani.h"
#include "codecs/limits.h"
#include "cursors/cursor_file.h"
#include "cursors/cursor_roles.h"
#include "fileio/file_io.h"

namespace glimmer {

namespace {

using Kind = CursorProblem::Kind;

CursorProblem cannot_write(const QString& path, int error) {
    return CursorProblem::at(Kind::CannotWrite, path, error);
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The file names that stand for cursors: with one of these endings or none.
QString role_base(const QString& file_name) {
    const QFileInfo info(file_name);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("cur") || suffix == QLatin1String("ani") || suffix == QLatin1String("ico") ||
        suffix == QLatin1String("xcursor"))
        return info.completeBaseName();
    return file_name;
}

// One role's cursor in the source folder: the file whose name ranks first, and the others.
struct Candidate {
    QString path;
    QString canonical;
    int rank = 0;
};

struct Writer {
    const ThemeRequest& request;
    QString root;  // the staged theme
    ThemeResult result;
    qint64 pixel_budget = MAX_DECODED_PIXELS;
    qint64 output_budget = MAX_XCURSOR_OUTPUT_PIXELS;
    qint64 input_budget = MAX_THEME_INPUT_BYTES;

    bool fail(CursorProblem problem) {
        result.written = std::move(problem);
        return false;
    }

    // `relative` under the theme, through the atomic writer; the error names the place it goes.
    bool write(const QString& relative, const QByteArray& bytes) {
        const QString path = root + QLatin1Char('/') + relative;
        if (!QDir().mkpath(QFileInfo(path).path())) return fail(cannot_write(shown(relative), EACCES));
        if (FileResult<> written = write_file_atomically(path, bytes); !written) {
            FileProblem problem = written.problem();
            problem.path = shown(relative);
            return fail(CursorProblem::said(Kind::FileFailed, problem.describe()));
        }
        result.files.push_back(relative);
        return true;
    }

    // A symbolic link whose target is `target` as it stands (a name in the same folder).
    bool link(const QString& relative, const QString& target) {
        const QString path = root + QLatin1Char('/') + relative;
        if (::symlink(native(target).constData(), native(path).constData()) != 0)
            return fail(cannot_write(shown(relative), errno));
        result.files.push_back(relative);
        return true;
    }

    QString shown(const QString& relative) const {
        return request.destination + QLatin1Char('/') + request.name + QLatin1Char('/') + relative;
    }
};

// Of each role, the cursor files of the source folder; the notes say what is left out.
std::map<const CursorRole*, std::vector<Candidate>> find_cursors(const QString& folder, std::vector<QString>* notes,
                                                                 int* unnamed) {
    std::map<const CursorRole*, std::vector<Candidate>> found;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString base = role_base(entry.fileName());
        const CursorRole* role = role_named(base);
        if (!role) {
            if (int(notes->size()) < MAX_THEME_NOTES)
                notes->push_back(QStringLiteral("“%1” names no cursor role: left out").arg(entry.fileName()));
            else
                ++*unnamed;
            continue;
        }
        found[role].push_back({entry.filePath(), entry.canonicalFilePath(), name_rank(*role, base)});
    }
    return found;
}

QString index_theme(const QString& name) {
    return QStringLiteral("[Icon Theme]\nName=%1\nComment=%1 cursors\n").arg(name);
}

// The Xcursor file of a role and its other names; false with the result's error set.
bool write_x11(Writer& w, const CursorRole& role, const AniCursor& cursor, const QString& source) {
    const Result<std::vector<XcursorFrame>, CursorProblem> frames =
        xcursor_frames(cursor, &w.pixel_budget, &w.output_budget);
    if (!frames) return w.fail(CursorProblem::in_cursor(source, frames.problem().describe()));
    const Result<QByteArray, CursorProblem> bytes = encode_xcursor(*frames);
    if (!bytes) return w.fail(CursorProblem::in_cursor(source, bytes.problem().describe()));
    const QString file = QString::fromLatin1(role.x11);
    if (!w.write(QStringLiteral("cursors/") + file, *bytes)) return false;
    for (const QString& alias : role_aliases(role))
        if (!w.link(QStringLiteral("cursors/") + alias, file)) return false;
    return true;
}

// The Windows file of a role: a cursor of one frame and step as .cur, else .ani; the cursor's
// own bytes where it came from a CUR or ANI file and nothing was changed.
bool write_windows(Writer& w, const CursorRole& role, const AniCursor& cursor, const QString& source, QString* file) {
    QByteArray bytes;
    const bool single = cursor.frames.size() == 1 && cursor.steps.size() == 1;
    if (single) {
        Result<QByteArray, CursorProblem> cur = cursor_frame_as_cur(cursor.frames.front(), &w.pixel_budget);
        if (!cur) return w.fail(CursorProblem::in_cursor(source, cur.problem().describe()));
        bytes = std::move(*cur);
    } else {
        Result<QByteArray, ani::Fault> animated = encode_ani(cursor);
        if (!animated) return w.fail(CursorProblem::in_cursor(source, ani::describe(animated.problem())));
        bytes = std::move(*animated);
    }
    *file = QString::fromLatin1(role.name) + (single ? QStringLiteral(".cur") : QStringLiteral(".ani"));
    return w.write(QStringLiteral("windows/") + *file, bytes);
}

// Moves the staged theme to `target`, setting aside in `aside` what was there; false (with
// everything as it was) on failure.
Result<void, CursorProblem> move_into_place(const QString& staged, const QString& target, const QString& aside) {
    const bool replacing = QFileInfo(target).exists() || QFileInfo(target).isSymLink();
    if (replacing && std::rename(native(target).constData(), native(aside).constData()) != 0)
        return cannot_write(target, errno);
    if (std::rename(native(staged).constData(), native(target).constData()) != 0) {
        const CursorProblem problem = cannot_write(target, errno);
        if (replacing) std::rename(native(aside).constData(), native(target).constData());
        return problem;
    }
    return {};
}

// INF strings are quoted: a quote is doubled, a percent sign (which would start a substitution)
// too.
QString inf_quoted(QString text) {
    return QLatin1Char('"') +
           text.replace(QLatin1Char('"'), QStringLiteral("\"\"")).replace(QLatin1Char('%'), QStringLiteral("%%")) +
           QLatin1Char('"');
}

ThemeResult write_staged(Writer& w, const std::map<const CursorRole*, std::vector<Candidate>>& found,
                         QTemporaryDir& staging, const QString& destination) {
    const ThemeRequest& request = w.request;
    std::vector<QString> windows_files;
    for (const CursorRole& role : cursor_roles()) {
        if (role.windows) windows_files.emplace_back();
        const auto it = found.find(&role);
        if (it == found.end()) {
            if (std::string_view(role.name) == "default")
                w.result.notes.push_back(
                    QStringLiteral("no cursor for “default” (left_ptr): the desktop's own is shown"));
            continue;
        }
        std::vector<Candidate> candidates = it->second;
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
        const Candidate& chosen = candidates.front();
        for (size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i].canonical != chosen.canonical && int(w.result.notes.size()) < MAX_THEME_NOTES)
                w.result.notes.push_back(QStringLiteral("“%1” is left out: “%2” stands for the same role (%3)")
                                             .arg(QFileInfo(candidates[i].path).fileName(),
                                                  QFileInfo(chosen.path).fileName(), QString::fromLatin1(role.name)));
        if (QFileInfo(chosen.path).size() > w.input_budget) {
            w.fail(CursorProblem::at(Kind::ThemeInputTooLarge, request.source));
            return w.result;
        }
        FileResult<QByteArray> input = read_input_file(chosen.path, w.input_budget);
        if (!input) {
            w.fail(CursorProblem::said(Kind::FileFailed, input.problem().describe()));
            return w.result;
        }
        const QByteArray data = std::move(input).value();
        w.input_budget -= data.size();
        const Result<CursorFile, CursorProblem> read = read_cursor_file(data);
        if (!read) {
            w.fail(CursorProblem::in_cursor(chosen.path, read.problem().describe()));
            return w.result;
        }
        const CursorFile& cursor = *read;
        if (!cursor.note.isEmpty())
            w.result.notes.push_back(QStringLiteral("“%1”: %2").arg(QFileInfo(chosen.path).fileName(), cursor.note));
        if (role.x11 && !write_x11(w, role, cursor.cursor, chosen.path)) return w.result;
        if (role.windows && !write_windows(w, role, cursor.cursor, chosen.path, &windows_files.back())) return w.result;
    }
    if (!w.write(QStringLiteral("index.theme"), index_theme(request.name).toUtf8())) return w.result;
    const bool any_windows =
        std::any_of(windows_files.begin(), windows_files.end(), [](const QString& f) { return !f.isEmpty(); });
    if (any_windows && !w.write(QStringLiteral("windows/install.inf"), windows_scheme_inf(request.name, windows_files)))
        return w.result;

    const Result<void, CursorProblem> moved = move_into_place(w.root, destination + QLatin1Char('/') + request.name,
                                                              staging.filePath(QStringLiteral("replaced")));
    if (!moved) {
        w.fail(moved.problem());
        w.result.files.clear();
    }
    return w.result;
}

}  // namespace

Result<void, CursorProblem> check_theme_name(const QString& name) {
    if (name.isEmpty()) return CursorProblem::of(Kind::ThemeNameEmpty);
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.endsWith(QLatin1Char('.')) ||
        name.endsWith(QLatin1Char(' ')))
        return CursorProblem::said(Kind::ThemeNameDots, name);
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || QStringLiteral("<>:\"/\\|?*").contains(c))
            return CursorProblem::of(Kind::ThemeNameCharacters);
    return {};
}

QByteArray windows_scheme_inf(const QString& name, const std::vector<QString>& files) {
    QStringList entries, strings, copied;
    size_t i = 0;
    for (const CursorRole& role : cursor_roles()) {
        if (!role.windows) continue;
        const QString file = i < files.size() ? files[i] : QString();
        ++i;
        if (file.isEmpty()) {
            entries << QString();  // Windows' own cursor stays in that slot
            continue;
        }
        const QString key = QString::fromLatin1(role.windows);
        entries << QStringLiteral("%%SystemRoot%%\\%CUR_DIR%\\%%1%").arg(key);
        strings << QStringLiteral("%1 = %2").arg(key, inf_quoted(file));
        copied << file;
    }
    const QStringList lines{
        QStringLiteral("; The %1 pointer scheme: right-click this file and choose Install, then choose the scheme")
            .arg(name),
        QStringLiteral("; in Mouse Properties, Pointers."),
        QStringLiteral("[Version]"),
        QStringLiteral("Signature=\"$CHICAGO$\""),
        QString(),
        QStringLiteral("[DefaultInstall]"),
        QStringLiteral("CopyFiles = Scheme.Cur"),
        QStringLiteral("AddReg    = Scheme.Reg"),
        QString(),
        QStringLiteral("[DestinationDirs]"),
        QStringLiteral("Scheme.Cur = 10,\"%CUR_DIR%\""),
        QString(),
        QStringLiteral("[Scheme.Reg]"),
        // REG_EXPAND_SZ (0x00020000), the paths through %SystemRoot%, as Windows' own schemes.
        QStringLiteral("HKCU,\"Control Panel\\Cursors\\Schemes\",\"%SCHEME_NAME%\",0x00020000,\"%1\"")
            .arg(entries.join(QLatin1Char(','))),
        QString(),
        QStringLiteral("[Scheme.Cur]"),
        copied.join(QStringLiteral("\r\n")),
        QString(),
        QStringLiteral("[Strings]"),
        QStringLiteral("CUR_DIR = %1").arg(inf_quoted(QStringLiteral("Cursors\\") + name)),
        QStringLiteral("SCHEME_NAME = %1").arg(inf_quoted(name)),
        strings.join(QStringLiteral("\r\n")),
        QString(),
    };
    const QString text = lines.join(QStringLiteral("\r\n"));
    bool ascii = true;
    for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
    if (ascii) return text.toLatin1();
    // Setup reads an INF file of other text as UTF-16 when it starts with the byte order mark.
    QByteArray utf16("\xff\xfe", 2);
    for (const QChar c : text) {
        utf16.append(char(c.unicode() & 0xff));
        utf16.append(char(c.unicode() >> 8));
    }
    return utf16;
}

ThemeResult write_cursor_theme(const ThemeRequest& request) {
    ThemeResult failed;
    if (const Result<void, CursorProblem> name = check_theme_name(request.name); !name) {
        failed.written = name.problem();
        return failed;
    }
    if (!QFileInfo(request.source).isDir()) {
        failed.written = CursorProblem::at(Kind::NotCursorFolder, request.source);
        return failed;
    }
    Writer w{request, {}, {}};
    int unnamed = 0;
    const auto found = find_cursors(request.source, &w.result.notes, &unnamed);
    if (unnamed > 0)
        w.result.notes.push_back(QStringLiteral("%1 other files name no cursor role: left out").arg(unnamed));
    if (found.empty()) {
        failed.written = CursorProblem::at(Kind::NoRoleCursor, request.source);
        return failed;
    }

    // Staged inside DIR, so that every move is a rename on one file system.
    const QString destination = QDir::cleanPath(request.destination);
    const bool made_destination = !QFileInfo(destination).exists();
    if (made_destination && !QDir().mkdir(destination)) {
        failed.written = cannot_write(destination, QFileInfo(QFileInfo(destination).path()).isDir() ? EACCES : ENOENT);
        return failed;
    }
    if (!QFileInfo(destination).isDir()) {
        failed.written = cannot_write(destination, ENOTDIR);
        return failed;
    }
    QTemporaryDir staging(destination + QStringLiteral("/.glimmerdraw-theme-XXXXXX"));
    if (!staging.isValid()) {
        failed.written = cannot_write(destination, EACCES);
        return failed;
    }
    w.root = staging.filePath(request.name);
    if (!QDir().mkdir(w.root)) {
        failed.written = cannot_write(destination + QLatin1Char('/') + request.name, EACCES);
        return failed;
    }

    ThemeResult result = write_staged(w, found, staging, destination);
    // A failed theme leaves the destination as it was: a folder made for it goes too.
    staging.remove();
    if (!result.ok() && made_destination) QDir().rmdir(destination);
    return result;
}

}  // namespace glimmer
