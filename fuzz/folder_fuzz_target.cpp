// The folder checker over files of outside bytes: the input is split at each "\n--8<--\n" into the
// files of one folder of every kind of set (an asset catalog's Contents.json and a picture it
// may name, an adaptive icon and its foreground, a web manifest and an icon, an Icon Composer
// bundle's icon.json, a theme's icon and a metainfo file, MSIX assets, an ICO and an ICNS file).
// Shared by the libFuzzer target and the replay program, which runs it over fuzz/corpus-folder/.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "platform_check/folder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kPaths[] = {
        "x.appiconset/Contents.json",
        "x.appiconset/a.png",
        "res/mipmap-anydpi-v26/ic_launcher.xml",
        "res/mipmap-mdpi/ic_launcher_foreground.png",
        "site/site.webmanifest",
        "site/icon.png",
        "b.icon/icon.json",
        "hicolor/16x16/apps/org.a.B.png",
        "hicolor/symbolic/apps/org.a.B-symbolic.svg",
        "metainfo/org.a.B.metainfo.xml",
        "Assets/AppList.targetsize-16.png",
        "a.ico",
        "a.icns",
        "play-store-512.png",
    };
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray kSeparator = "\n--8<--\n";
    std::map<QString, QByteArray> files;
    qsizetype at = 0;
    for (size_t i = 0; i < std::size(kPaths) && at <= bytes.size(); ++i) {
        const qsizetype end = bytes.indexOf(kSeparator, at);
        files[QString::fromLatin1(kPaths[i])] = bytes.mid(at, end < 0 ? -1 : end - at);
        if (end < 0) break;
        at = end + kSeparator.size();
    }
    glimmer::FolderCheckLimits limits;
    limits.findings = 64;
    limits.pixels = 4'000'000;
    const glimmer::FolderCheck check = glimmer::check_files(files, QStringLiteral("f"), limits);
    // The report stays within its limit; every finding names a path in the folder and says
    // something; an error is an error of the whole check.
    if (int(check.findings.size()) > limits.findings) std::abort();
    bool error = false;
    for (const glimmer::FolderFinding& f : check.findings) {
        if (!f.path.startsWith(QLatin1String("f")) || f.finding.message.isEmpty()) std::abort();
        error = error || f.finding.severity == glimmer::IcoFinding::Severity::Error;
    }
    if (error != check.has_error()) std::abort();
    return 0;
}
