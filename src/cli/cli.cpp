// glimmerdraw-ico: opens a picture exactly as the editor's Open does and writes exactly the
// file that the editor's Save would write, for build scripts and CI.
#include "cli/cli.h"

#include "cli/check_command.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <optional>
#include <set>

#include "cli/cli_colour.h"
#include "cli/cli_cursors.h"
#include "cli/cli_export.h"
#include "cli/cli_layered.h"
#include "cli/cli_programs.h"
#include "codecs/icns_format.h"
#include "codecs/ico_format.h"
#include "codecs/sniff.h"
#include "document/frame_set.h"
#include "fileio/printable_text.h"
#include "glimmer_version.h"
#include "icnsfile/icns.h"
#include "icofile/ico.h"
#include "icofile/ico_presets.h"
#include "open_save/layered_open.h"
#include "open_save/open_save.h"
#include "resample/resample.h"

namespace glimmer {
namespace {

// Prefixes the lines of report and usage_error and the --version line, so a message in a build log
// names the program that wrote it.
const QString kProgram = QStringLiteral("glimmerdraw-ico");

// Goes to `err` after a usage error and to `out` ahead of kHelp. It is plain text that no code
// checks against the parser, so an option added to parse_arguments has to be added here by hand.
const char* const kUsage =
    "Usage: glimmerdraw-ico INPUT -o OUTPUT [--sizes LIST | --standard-sizes] [--regenerate]\n"
    "                       [--storage png|bmp|auto] [--classic | --smallest] [--hotspot X,Y]\n"
    "                       [--group ID [--language LANG]] [--appearance default|dark|mono]\n"
    "       glimmerdraw-ico INPUT -o DOCUMENT.glimmer\n"
    "       glimmerdraw-ico INPUT --target LIST -o OUTPUT [--name NAME] [--background #rrggbb]\n"
    "                       [--macos-inset] [--iconset] [--svg-favicon] [--display-p3]\n"
    "                       [--tray-from art|mono] [--appearance default|dark|mono]\n"
    "       glimmerdraw-ico CURSOR -o OUTPUT.ani|OUTPUT.xcursor|OUTPUT.cur\n"
    "       glimmerdraw-ico CURSOR --target xcursor -o OUTPUT [--name NAME]\n"
    "       glimmerdraw-ico FOLDER --target cursor-theme -o DIR [--name THEME]\n"
    "       glimmerdraw-ico --list FILE\n"
    "       glimmerdraw-ico --extract PROGRAM -o DIR\n"
    "       glimmerdraw-ico --check FILE... | --check --fix FILE -o OUTPUT\n"
    "       glimmerdraw-ico --help | --version\n";

// Printed by -h and --help alone, after kUsage. The limits it quotes, such as 1024 and 256, are
// enforced elsewhere through constants like MAX_FRAME_SIDE and ico::kMaxSide, so a change of those
// must be repeated in this text.
const char* const kHelp =
    "Converts a picture into a multi-resolution Windows or macOS icon, exactly as\n"
    "Glimmerdraw's Open followed by Save would, without a window.\n"
    "\n"
    "  INPUT -o OUTPUT     Open INPUT (ICO, CUR, PNG, BMP, JPEG, GIF, ...; the format is\n"
    "                      decided by the content, not the name) and write OUTPUT as an ICO\n"
    "                      file, largest image first. An ICO or CUR INPUT gives exactly its\n"
    "                      own sizes from 1 to 256, and every entry of it (variants of\n"
    "                      other depths and twins too) is written back byte for byte,\n"
    "                      entries that share their data sharing it again; an entry that\n"
    "                      cannot be read is left out, and one whose bytes other readers\n"
    "                      cannot read is made again from its picture, each said on\n"
    "                      standard error. A picture gives\n"
    "                      its own side (up to 1024) and the standard sizes 256, 128, 64, 32\n"
    "                      and 16, the 256 image from the picture and the others from the\n"
    "                      256 image, with Lanczos resampling; an image that is not square\n"
    "                      is first centred on a transparent square. An existing\n"
    "                      OUTPUT is replaced; the file is written atomically. OUTPUT may\n"
    "                      also be a stream, written directly: - or /dev/stdout for standard\n"
    "                      output, /dev/fd/N, a pipe or a device.\n"
    "                      An OUTPUT whose name ends in .icns is written as a macOS icon\n"
    "                      (ICNS) instead: the sizes 16, 32, 64, 128, 256, 512 and 1024 that\n"
    "                      the icon has, 512 and 1024 when INPUT is at least that large.\n"
    "                      An ICO file holds sizes up to 256: larger ones are left out\n"
    "                      (and asking for one with --sizes is an error).\n"
    "                      An SVG or SVGZ INPUT is rendered from the vector at each size\n"
    "                      (with --sizes, at each listed size): nothing is resampled.\n"
    "                      A Glimmerdraw document (.glimmer) or an OpenRaster image (.ora)\n"
    "                      INPUT gives the composite of its layers at each of its sizes, in\n"
    "                      the Default appearance (see --appearance); a document's sizes\n"
    "                      are kept as they are, and the entries of the icon it was made\n"
    "                      from are written back byte for byte where a size is unchanged.\n"
    "  -o DOCUMENT.glimmer Write INPUT as a Glimmerdraw document: its layers, appearances\n"
    "                      and sizes (an icon's every entry kept, to be written back byte\n"
    "                      for byte), or a picture's frames as Save writes them, as one\n"
    "                      layer (an SVG as a vector layer).\n"
    "  --appearance A      The appearance of a document of layers that OUTPUT (or every\n"
    "                      flat icon of --target) shows: default (the default), dark, or\n"
    "                      mono (the drawn Mono, or the art's silhouette).\n"
    "  --output OUTPUT     Same as -o.\n"
    "  --sizes LIST        Write only the sizes in LIST, comma-separated sides from 1 to 1024\n"
    "                      (for example 48,32,16), largest first. A size that the opened\n"
    "                      icon lacks is made from its largest image; a size larger than\n"
    "                      that image is enlarged, and a line on standard error says so.\n"
    "  --standard-sizes    Add the standard sizes that an ICO or CUR INPUT lacks, made\n"
    "                      from its largest image.\n"
    "  --regenerate        Make every size but the largest from the largest image, even the\n"
    "                      sizes that INPUT supplies.\n"
    "  --storage KIND      Store every size anew as one entry made from its image: png, bmp\n"
    "                      (32 bits per pixel) or auto (PNG for 256, 32-bit BMP below, as\n"
    "                      for the sizes INPUT does not hold). Without it, an icon's sizes\n"
    "                      keep their own storage and variants.\n"
    "  --classic           Add 8- and 4-bit variants of the sizes 48, 32 and 16, for remote\n"
    "                      desktop sessions and old software.\n"
    "  --smallest          Store every size anew as PNG alone, compressed as hard as zopfli\n"
    "                      can.\n"
    "  --hotspot X,Y       Write a cursor whose hotspot is X,Y in the largest size's pixels,\n"
    "                      scaled for the other sizes. An OUTPUT named *.cur is a cursor\n"
    "                      too, with the hotspots of a CUR INPUT (else 0,0).\n"
    "  --group ID          INPUT is a Windows program or library (PE: .exe, .dll, .cpl,\n"
    "                      .scr, .mun; NE: .icl, old .exe and .dll) or a resource file\n"
    "                      (.res): open its icon or cursor group ID (an id or a name, as\n"
    "                      --list shows it; icon:ID or cursor:ID where both kinds have\n"
    "                      it), which converts as the ICO or CUR file it makes. Without\n"
    "                      it, a program of one icon or cursor group opens that one.\n"
    "  --language LANG     The group of that language (a number, as --list shows it),\n"
    "                      where the program has the group in several.\n"
    "  CURSOR -o OUTPUT    Convert a cursor: an INPUT that is an animated cursor (ANI) or an\n"
    "                      X11 cursor (by its content), or an OUTPUT named *.ani or\n"
    "                      *.xcursor. CURSOR is an ANI, CUR or X11 cursor file. OUTPUT.ani\n"
    "                      holds every frame and step (a CUR is one frame, as it is; an ANI\n"
    "                      comes back byte for byte); OUTPUT.xcursor every size of every\n"
    "                      step with its hotspot and delay; OUTPUT.cur the first step's\n"
    "                      frame.\n"
    "  --target LIST       Export INPUT to every platform's icon files instead: LIST is\n"
    "                      comma-separated targets, or all (every target but xcursor and\n"
    "                      cursor-theme):\n"
    "                        windows  NAME.ico: 16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72,\n"
    "                                 80, 96 and 256, and every other size of INPUT up\n"
    "                                 to 256\n"
    "                        msix     Assets/AppList.targetsize-N.png for the sizes of\n"
    "                                 windows (plate and art), with _altform-unplated\n"
    "                                 (the Dark art) and _altform-lightunplated (the art)\n"
    "                                 forms; AppList, Square71x71Logo, Square150x150Logo,\n"
    "                                 Wide310x150Logo, Square310x310Logo and StoreLogo at\n"
    "                                 .scale-100, 125, 150, 200 and 400; msix-assets.xml,\n"
    "                                 the manifest's elements that name them\n"
    "                        android  res/mipmap-*dpi/ic_launcher_foreground.png (the art\n"
    "                                 inside the safe circle), _background.png (the\n"
    "                                 plate), _monochrome.png (Mono), ic_launcher.png and\n"
    "                                 ic_launcher_round.png; res/mipmap-anydpi-v26/\n"
    "                                 ic_launcher.xml and ic_launcher_round.xml;\n"
    "                                 play-store-512.png (opaque, sRGB)\n"
    "                        ios      AppIcon.appiconset/: the 1024 (opaque), its dark\n"
    "                                 and tinted appearances and Contents.json\n"
    "                        macos    NAME.icns: 16 to 1024; AppIcon.appiconset/ (16 to\n"
    "                                 512 at 1x and 2x); NAME.icon/, the Icon Composer\n"
    "                                 bundle (icon.json, Assets/: the plate as its fill,\n"
    "                                 the layers as PNG or SVG)\n"
    "                        web      favicon.ico (16, 32, 48), icon.svg (from an SVG;\n"
    "                                 with the Dark appearance for dark mode),\n"
    "                                 apple-touch-icon.png, icon-192.png, icon-512.png,\n"
    "                                 icon-maskable-512.png, icon-monochrome-512.png,\n"
    "                                 site.webmanifest, favicon.html\n"
    "                        linux    hicolor/NxN/apps/NAME.png for 16, 22, 24, 32, 48, 64,\n"
    "                                 128, 256 and 512, hicolor/scalable/apps/NAME.svg\n"
    "                                 (from an SVG), hicolor/symbolic/apps/\n"
    "                                 NAME-symbolic.svg (Mono)\n"
    "                        tray     menu-bar-16pt/, -18pt/ and -22pt/NAMETemplate.png and\n"
    "                                 @2x (macOS's menu bar: black and alpha, of Mono),\n"
    "                                 NAME-tray.ico (Windows' notification area: 16 to\n"
    "                                 48), hicolor/symbolic/apps/NAME-symbolic.svg\n"
    "                        png      NAME-N.png for every size of INPUT\n"
    "                        xcursor  NAME, the X11 cursor of a cursor INPUT (ANI, CUR or\n"
    "                                 X11 cursor): every size and frame; OUTPUT may be\n"
    "                                 the file itself, named *.xcursor\n"
    "                        cursor-theme  THEME/ from INPUT, a folder of cursors named\n"
    "                                 by role (default or left_ptr, pointer or hand2,\n"
    "                                 text or xterm, wait or watch, ...; see the README):\n"
    "                                 THEME/cursors/ (X11 cursors and the other names as\n"
    "                                 links), THEME/index.theme, THEME/windows/ (a .cur\n"
    "                                 or .ani file per role and install.inf). THEME is\n"
    "                                 --name, else INPUT's name. Each of these two is a\n"
    "                                 target of its own.\n"
    "                      OUTPUT is the folder the files go into, created when missing;\n"
    "                      with several targets, each target's files go into a folder of\n"
    "                      its own there, named as the target is above (OUTPUT/windows/,\n"
    "                      OUTPUT/web/, ...), so that no two targets write the same file.\n"
    "                      With one target and a name ending in .ico, .icns or .png, OUTPUT\n"
    "                      is that file alone (the PNG of INPUT's largest size). Every size\n"
    "                      comes from INPUT's image of that size, else from the vector of\n"
    "                      an SVG, else from the largest image with Lanczos; a size larger\n"
    "                      than INPUT's largest image is named on standard error. The files\n"
    "                      are written as one set: on failure none of them is left. A list\n"
    "                      of the sets exported into the folder is kept there in\n"
    "                      .glimmerdraw-export.json: the files of an earlier export of the\n"
    "                      same NAME that this one does not write again are removed, while\n"
    "                      they are still as they were written; no other file is.\n"
    "                      The targets take the plate and the art of INPUT's layers, and\n"
    "                      its Dark and Mono appearances; where INPUT lacks one, it is\n"
    "                      derived (a plate of --background, Dark as Default, Mono from\n"
    "                      the art's silhouette) and a line on standard error says so.\n"
    "  --name NAME         The base of the files' names (default: INPUT's name without\n"
    "                      its extension); a file name, never a path.\n"
    "  --background #rrggbb  What apple-touch-icon.png and the maskable icon lie on\n"
    "                      (default #ffffff).\n"
    "  --macos-inset       Scale the art of NAME.icns to Apple's grid: 824 of 1024,\n"
    "                      centred, with a transparent margin.\n"
    "  --iconset           Also write NAME.iconset/, the folder Apple's iconutil reads.\n"
    "  --tray-from KIND    The Windows notification-area icon of tray from the art (art,\n"
    "                      the default) or from Mono (mono).\n"
    "  --svg-favicon       Link icon.svg in favicon.html even when the 16 or 32 was drawn\n"
    "                      by hand (browsers that read SVG icons then show the SVG at\n"
    "                      those sizes; without it the .ico alone is linked for them).\n"
    "  --display-p3        Keep an INPUT in Display P3 in it where the platform takes it:\n"
    "                      the PNG images of NAME.icns and of the .iconset, of the macOS\n"
    "                      and iOS asset catalogs and of the Icon Composer bundle carry\n"
    "                      the Display P3 profile (the 16 and 32 RGB images of the .icns\n"
    "                      stay sRGB). Every other file is sRGB, and PNG files say so.\n"
    "  --list FILE         Print one line per image of the ICO or CUR file FILE, in directory\n"
    "                      order: index (from 1), width x height, bits per pixel, PNG or BMP,\n"
    "                      bytes in resource and, for a cursor, the hotspot X,Y, separated\n"
    "                      by tabs. Of an ICNS file, one line per element in file order:\n"
    "                      index, type, width x height (- for no image), storage (PNG, RLE,\n"
    "                      raw, mask, JPEG 2000, -), bytes. Of a program, library or\n"
    "                      resource file, one line per icon, cursor and animated group:\n"
    "                      index, kind, id or \"name\", language, images in its file, and\n"
    "                      each image's WxH/bits (-missing where the file lacks it).\n"
    "                      Of a picture (PNG, JPEG, BMP, GIF), one line: 1, width x\n"
    "                      height, format, and sRGB or what opening it does to its colours\n"
    "                      (\"Converted from Display P3 to sRGB\": PNG iCCP, sRGB, gAMA and\n"
    "                      cHRM and JPEG ICC profiles are converted to sRGB).\n"
    "  --extract PROGRAM -o DIR  Write every group of PROGRAM into the folder DIR (made\n"
    "                      when missing) as DIR/NAME.ico, .cur or .ani: each icon or\n"
    "                      cursor group as the ICO or CUR file that holds its images byte\n"
    "                      for byte, an animated cursor or icon as the ANI file it is.\n"
    "                      NAME is the group's id or name, with -LANG where the name\n"
    "                      comes in several languages.\n"
    "                      raw, mask, JPEG 2000, -), bytes. Of an ANI file: title and\n"
    "                      author, \"frames N steps N rate J\", then \"frame\" lines (frame,\n"
    "                      entry, width x height, bits per pixel, PNG or BMP, bytes,\n"
    "                      hotspot X,Y) and \"step\" lines (step, frame, jiffies of 1/60 s).\n"
    "                      Of an X11 cursor, one line per image: index, nominal size,\n"
    "                      width x height, hotspot X,Y, delay in milliseconds.\n"
    "                      Of a Glimmerdraw document or an OpenRaster image: \"document\"\n"
    "                      (its kind, the icon its entries come from), a \"frame\" line per\n"
    "                      size (locked or -, its icon entries, hotspot), a \"layer\" line\n"
    "                      per layer, bottom first (index, kind, role, the appearances it\n"
    "                      shows in, visible or hidden, opacity, colours, name), and an\n"
    "                      \"appearance\" line for default, dark and mono (drawn, as\n"
    "                      default, or derived).\n"
    "  --check FILE...     Check each ICO, CUR or ICNS file and print one line per finding,\n"
    "                      \"FILE: error: ...\" or \"FILE: warning: ...\"; of each kind the\n"
    "                      first 100 and a line that counts the rest. Errors: directory and\n"
    "                      image header disagreeing on size or depth, 256 stored as 255, an\n"
    "                      image outside the file or overlapping another, a PNG image that is\n"
    "                      not 8-bit RGBA, a bitmap whose height is not doubled or is 0, more\n"
    "                      palette colours than its depth holds, a mask cut short, a 256\n"
    "                      image of 8 bits per pixel or fewer, a cursor's hotspot outside its\n"
    "                      image, an image that cannot be read (whatever Open leaves out).\n"
    "                      Warnings: a 32-bit image whose AND mask is all zero under its\n"
    "                      transparent pixels, or whose alpha is 0 everywhere over an empty\n"
    "                      mask (Windows then draws an opaque square), repeated images, no\n"
    "                      16, 32 or 48 image, sizes Windows does not use, bytes after the\n"
    "                      last image. Of an ICNS\n"
    "                      file, errors: a header length other than the file's, an element\n"
    "                      past the end, a PNG in is32/il32/ih32/it32, an RGB element without\n"
    "                      its mask, a TOC that disagrees with the elements, more than 1024\n"
    "                      elements, an image that cannot be read; warnings: a type stored\n"
    "                      twice, bytes after the last element. Exit status 0 without\n"
    "                      errors, 1 with one.\n"
    "  --fix -o OUTPUT     With --check and one ICO or CUR FILE: write FILE made right to\n"
    "                      OUTPUT (each image up to 256 stored again as it was, a 256 bitmap\n"
    "                      of 8 bits or fewer as PNG, hotspots inside their images, repeated\n"
    "                      and larger images left out), print OUTPUT's\n"
    "                      findings; exit status 0 when OUTPUT was written without errors.\n"
    "  -h, --help          Print this help and exit.\n"
    "  --version           Print the version and exit.\n"
    "\n"
    "Exit status: 0 on success, 1 when INPUT cannot be opened or OUTPUT cannot be\n"
    "written (OUTPUT is then left as it was), 2 when the command line is wrong.\n";

// How --storage stores each size.
enum class StorageChoice { Png, Bmp, Auto };

// The command line as typed, filled by parse_arguments and take_value and then read by run_cli and
// convert. An optional that is empty means "not given". That is how take_value notices most
// repeated options and how run_cli refuses combinations. The plain flags may be repeated without
// effect.
struct Options {
    // The one operand. A second operand is a usage error, and an empty string still counts as
    // given until run_cli refuses it.
    std::optional<QString> input;
    // Never empty once set, because take_value refuses an empty name. The value "-" stands for
    // standard output in convert.
    std::optional<QString> output;
    // When set, the run only lists this file. run_cli then accepts neither an input nor any other
    // option.
    std::optional<QString> list_file;
    GroupChoice group;
    bool regenerate = false;
    bool standard_sizes = false;
    bool classic = false;
    bool smallest = false;
    // Empty means that each size keeps the storage it was opened with, and chosen_storage picks a
    // default only for the sizes the input did not hold.
    std::optional<StorageChoice> storage;
    // In pixels of the largest size written. Its presence alone makes convert write a cursor,
    // whatever the output is called.
    std::optional<QPoint> hotspot;
    // A set, so "16,48,16" asks for two sizes. It runs in ascending order, and code that wants the
    // largest first walks it from rbegin.
    std::optional<std::set<int>> sizes;
    // At most one of this and cursor_target is ever set: take_value fills one or the other and
    // refuses a second --target of either kind.
    std::optional<std::set<ExportTarget>> targets;
    std::optional<CursorTarget> cursor_target;
    // Parsing fills in the name, the colour and the switches. The targets and the appearance are
    // added by run_cli on a copy, just before export_targets.
    TargetOptions export_options;
    // Lets run_cli refuse an option that only an export reads when there is no --target, where it
    // would otherwise go unnoticed. It is needed because the switches and the colour keep no
    // record of having been given.
    bool export_option_given = false;  // --name, --background, --macos-inset, --iconset, --tray-from
    // Left empty rather than set to Default, so that a spelled-out "--appearance default" can be
    // told from none. The checks against --group and a .glimmer output depend on that difference.
    std::optional<Appearance> appearance;
};

// One line about a file: "glimmerdraw-ico: PATH: DESCRIPTION", without repeating the path
// when the description already names it ("Cannot open “in.png”: ..."). Neither the path nor
// the description (a renderer's or a decoder's words) reaches the terminal with its control
// characters.
void report(QTextStream& err, const QString& path, const QString& description) {
    err << kProgram << ": ";
    // Looks for the raw path inside curly quotes. For in.png, the description 'Cannot open
    // “in.png”: ...' gets no path in front, while 'left out: ...' becomes "glimmerdraw-ico:
    // in.png: left out: ...".
    if (!description.contains(QStringLiteral("“%1”").arg(path))) err << printable_text(path) << ": ";
    err << printable_text(description) << '\n';
}

}  // namespace

// Reports what an open that succeeded had to drop or make again. These lines are notes and do not
// change the exit status. It stands outside the unnamed namespace, so other source files can link
// to it.
void report_open_notes(QTextStream& err, const QString& path, const OpenResult& opened) {
    for (const QString& problem : opened.left_out) report(err, path, QStringLiteral("left out: ") + problem);
    for (const QString& remade : opened.remade) report(err, path, remade);
}

namespace {

// A failure of the command line: one line that names the fault, then the usage.
int usage_error(QTextStream& err, const QString& message) {
    // Writes the message and hands back the status, so a caller can end the run with a single
    // `return usage_error(...)`. The message may quote an argument as typed, hence printable_text.
    err << kProgram << ": " << printable_text(message) << '\n' << kUsage;
    // The stream buffers its text, so the message is pushed out here instead of waiting for the
    // owner of the stream to do it.
    err.flush();
    return kCliUsage;
}

// "256,48,16" -> {256, 48, 16}; std::nullopt with `problem` set on any other content.
std::optional<std::set<int>> parse_sizes(const QString& list, QString* problem) {
    // Spaces around a number are allowed and duplicates collapse: "48, 16,48" gives {16, 48}. The
    // first bad part ends the parse, so the caller never sees half a list.
    std::set<int> sizes;
    const QStringList parts = list.split(QLatin1Char(','));
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        // A leading, trailing or doubled comma leaves an empty part, as in "48,,16", and so does
        // an empty LIST. It gets a message of its own because the general one would quote nothing.
        if (part.isEmpty()) {
            *problem = QStringLiteral("--sizes: empty size in '%1'").arg(list);
            return std::nullopt;
        }
        bool ok = false;
        const int size = part.toInt(&ok);
        // toInt also clears `ok` when the number does not fit an int, so a very long number is
        // refused here and does not wrap round to a valid size.
        if (!ok || size < 1 || size > MAX_FRAME_SIDE) {
            *problem = QStringLiteral("--sizes: '%1' is not a side from 1 to %2").arg(part).arg(MAX_FRAME_SIDE);
            return std::nullopt;
        }
        sizes.insert(size);
    }
    return sizes;
}

// "5,7" -> (5, 7); std::nullopt on any other content.
std::optional<QPoint> parse_hotspot(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    // Exactly one comma is required: "5" and "5,7,9" are both refused.
    if (parts.size() != 2) return std::nullopt;
    bool ok_x = false, ok_y = false;
    const int x = parts[0].trimmed().toInt(&ok_x);
    const int y = parts[1].trimmed().toInt(&ok_y);
    // The cursor format keeps each coordinate in 16 bits, hence the limit of 65535. Whether the
    // point lies inside the picture is only checked in convert, once the largest size is known.
    if (!ok_x || !ok_y || x < 0 || y < 0 || x > 0xffff || y > 0xffff) return std::nullopt;
    return QPoint(x, y);
}

// Each size's storage as the options ask, starting from what the input held.
StorageMap chosen_storage(const FrameMap& frames, const StorageMap& held, const Options& options) {
    // Begins as a full copy, so an entry of `held` whose size is skipped below, or is not among
    // the frames, comes out unchanged.
    StorageMap storage = held;
    for (const auto& [size, image] : frames) {
        // A size that an ICO file cannot hold gets no storage choice. Such frames still turn up
        // here, for example the 1024 of a large picture.
        if (size > ico::kMaxSide) continue;
        const auto found = held.find(size);
        // A size the input did not hold starts from an empty record, with no stored bytes and no
        // variants, and takes the default storage for its side.
        const SizeStorage old = found == held.end() ? SizeStorage{} : found->second;
        EntryStorage frame = found == held.end() ? default_storage(size) : old.frame.storage;
        std::vector<EntryStorage> variants;
        // Copies only how each variant is stored, not its contents. The stored entries stay in
        // `old`, which is handed to restored at the end of the loop.
        for (const StoredEntry& v : old.variants) variants.push_back(v.storage);
        // --smallest and --storage store the whole icon anew: each size as one entry made from
        // its image (no bytes kept, no variants), --classic's variants apart.
        const bool anew = options.smallest || options.storage;
        // Must come before the --classic step. With --storage png --classic, the variants of the
        // input are dropped first and the preset's own are then added to an empty list.
        if (anew) variants.clear();
        // Would win over --storage if both were set, but run_cli refuses that pair before convert
        // is reached.
        if (options.smallest) {
            frame = EntryStorage::png();
        } else if (options.storage) {
            switch (*options.storage) {
                case StorageChoice::Png:
                    frame = EntryStorage::png();
                    break;
                case StorageChoice::Bmp:
                    frame = EntryStorage::bmp(32);
                    break;
                case StorageChoice::Auto:
                    // The same choice as for a size the input lacks, now applied to the sizes it
                    // holds as well.
                    frame = default_storage(size);
                    break;
            }
        }
        // --classic: the preset's variants of this size that it lacks (the first of the
        // preset's storages is the frame's own).
        if (options.classic) {
            // Works on the list left by the steps above, so without --storage the variants of the
            // input stay and only the missing ones are added.
            const std::vector<EntryStorage> classic = preset_storages(IcoPreset::Classic, size);
            for (auto it = classic.begin() + 1; it < classic.end(); ++it)
                if (std::none_of(variants.begin(), variants.end(), [&](const EntryStorage& v) {
                        // Two storages count as the same when format and depth agree. A 48 image
                        // that already has an 8-bit BMP variant therefore gains only the 4-bit
                        // one, and converting the result again adds no twins.
                        return v.format == it->format && v.bits_per_pixel == it->bits_per_pixel;
                    }))
                    variants.push_back(*it);
        }
        // Passing `old` offers the entries of the input for reuse under the chosen storages.
        // Passing an empty record instead leaves nothing to reuse, so every entry has to be made
        // from the image.
        storage[size] = restored(anew ? SizeStorage{} : old, frame, variants);
    }
    // The result can name more sizes than the frames do, since it began as a copy of everything
    // held.
    return storage;
}

}  // namespace

// Needs at least one side, because it takes the last name off the list unconditionally. The sides
// are named in the order given: {64, 128, 256} with 48 reads "64, 128 and 256 are larger than its
// largest image (48 × 48): made by enlarging it".
QString enlargement_words(const std::vector<int>& sides, int largest) {
    QStringList names;
    for (int side : sides) names << QString::number(side);
    // Taken off before the join, so that "and" lands in front of the last name. With a single side
    // nothing remains to join and the name stands alone.
    const QString last = names.takeLast();
    const QString list = names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    // The text holds %3 twice and a single arg(largest) fills both, because arg replaces every
    // occurrence of the lowest marker left.
    return QStringLiteral("%1 %2 larger than its largest image (%3 × %3): made by enlarging it")
        .arg(list, sides.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"))
        .arg(largest);
}

namespace {

// Opens the input, works out which sizes the output needs, makes the missing images, drops what
// was not asked for, and only then settles storage and hotspots and writes. run_cli must have
// checked that input and output are set, as both are dereferenced here. Up to the write at the end
// the output is untouched, so every earlier return leaves it as it was.
int convert(const Options& options, QTextStream& err) {
    // Open and Save: the editor's own pipeline, so that the two cannot drift apart. Open
    // locks what it takes from the file and Save regenerates every other frame but the
    // largest, so the open builds only what the save keeps; the rest is made once, below.
    // A vector picture is rendered, and locked, at the five standard sizes and every size
    // asked for (for an ICNS file without --sizes, every size ICNS holds).
    const bool icns = options.output->endsWith(QLatin1String(".icns"), Qt::CaseInsensitive);
    // The exact sizes to write. Empty means that no list applies and every frame is written, which
    // is why the later steps test wanted.empty() and not options.sizes.
    std::set<int> wanted = options.sizes ? *options.sizes : std::set<int>{};
    if (icns && !options.sizes) wanted.insert(icns_sides().begin(), icns_sides().end());
    std::vector<int> vector_sizes;
    // Joins the asked sizes to the standard ones, largest first: --sizes 48,32 gives 256, 128, 64,
    // 48, 32, 16. Without the 48 in this list, a vector input would have its 48 resampled from
    // another size instead of rendered.
    if (!wanted.empty()) {
        std::set<int> all(ALL_SIZES.begin(), ALL_SIZES.end());
        all.insert(wanted.begin(), wanted.end());
        vector_sizes.assign(all.rbegin(), all.rend());
    }
    // A document of layers, or any file in another appearance than Default: the composites of
    // its sizes, each kept as it is. A program's group is opened as the group alone.
    const Appearance appearance = options.appearance.value_or(Appearance::Default);
    // open_in_appearance takes no group, so a group given beside another appearance would be
    // ignored without a word. The test is on the option being given, so even "--appearance
    // default" is refused here.
    if (options.appearance && (options.group.group || options.group.language))
        return usage_error(err, QStringLiteral("--appearance and --group cannot be given together"));
    // Filled by open_converter_input when the fault lies in the command line and not in the file.
    // It is tested before opened.ok() because the two end differently: status 2 with the usage
    // text, or status 1 with one line.
    QString usage;
    OpenResult opened = appearance != Appearance::Default || is_layered_input(*options.input)
                            ? open_in_appearance(*options.input, appearance, vector_sizes)
                            : open_converter_input(*options.input, options.group, vector_sizes, &usage);
    if (!usage.isEmpty()) return usage_error(err, usage);
    if (!opened.ok()) {
        report(err, *options.input, opened.error);
        return kCliFailure;
    }
    // A remark on an input that did open, so the run goes on after it.
    if (!opened.note.isEmpty()) report(err, *options.input, opened.note);
    report_open_notes(err, *options.input, opened);
    // Moves the images out, so opened.frames must not be read after this line. The other fields of
    // `opened`, such as locked, storage and hotspots, are still used below.
    FrameMap frames = std::move(opened.frames);
    // The sizes that regenerate_frames must leave as opened. --regenerate empties this set but not
    // opened.locked, which is still needed to find the picture's own side.
    const std::set<int> kept = options.regenerate ? std::set<int>{} : opened.locked;
    // Null images stand for the sizes that the regeneration makes from the largest frame:
    // the standard sizes the open left out (an icon's only with --standard-sizes), and the
    // asked-for sizes the document lacks. The ICNS sizes that were not asked for are made only
    // where nothing is enlarged.
    const int largest = frames.begin()->first;
    // With a largest frame of 300, the sizes 512 and 1024 go and 16 to 256 stay. A list given with
    // --sizes is never shortened: its larger sizes are made by enlarging and reported.
    if (icns && !options.sizes) std::erase_if(wanted, [&](int size) { return size > largest; });
    // A picture's open gave the standard sizes already; an icon gets them with --standard-sizes.
    const bool standard = !opened.is_ico || options.standard_sizes;
    // Every size the output may gain over what was opened. It feeds the report on enlarged sizes,
    // while the frames themselves are extended further down.
    std::set<int> added = wanted;
    if (standard) added.insert(ALL_SIZES.begin(), ALL_SIZES.end());
    // Worked out while `frames` still holds only what the open gave. The steps below put in null
    // images, possibly of a larger side, and the largest entry would then no longer be a real
    // image.
    std::vector<int> enlarged =
        enlarged_sizes(frames, std::vector<int>(added.rbegin(), added.rend()), opened.is_vector);
    // A picture smaller than the largest standard size: every size written above its own side
    // comes from the frame the open enlarged from it. Said once, naming the picture's size.
    const int own = opened.is_vector ? largest : input_side(opened.locked, largest);
    // True when the open itself already enlarged. A 48 picture comes back with a 256 frame, so own
    // is 48 and largest 256; without a size list the report names 64, 128 and 256, and with
    // --sizes 128,32 it names 128 alone.
    if (own < largest) {
        // Limited to the sizes that will really be written, so the message does not speak of an
        // image that is made on the way and then dropped.
        std::set<int> written = wanted;
        if (wanted.empty()) {
            written = added;
            for (const auto& [size, image] : frames) written.insert(size);
        }
        // The earlier list is discarded, since it was made from frames whose largest is itself an
        // enlargement here. The sizes are now compared with the picture's own side instead.
        enlarged.clear();
        for (int size : written)
            if (size > own && (icns || size <= ico::kMaxSide)) enlarged.push_back(size);
    }
    // Puts the sizes in ascending order for the message, whichever of the two ways above produced
    // them.
    std::sort(enlarged.begin(), enlarged.end());
    // The test for an empty list is also required by enlargement_words, which cannot work without
    // a side.
    if (!enlarged.empty()) report(err, *options.input, enlargement_words(enlarged, own));
    // Taken before the null images go in. If a larger standard size is added below, frames.begin()
    // becomes that empty entry and the real source would be lost. Copying a QImage shares its
    // pixels, so this costs little.
    const QImage largest_image = frames.begin()->second;
    // try_emplace leaves a size that already has an image alone and gives a missing one a null
    // image, which regenerate_frames fills.
    if (standard)
        for (int size : ALL_SIZES) frames.try_emplace(size);
    // Sizes above the largest image are held back here. If an icon of 48 and 32 is asked for 128
    // and 24, only 24 is added now; 128 waits until after regeneration, so that 24 is made from
    // the 48 and not from an enlarged 128.
    for (int size : wanted)
        if (size <= largest) frames.try_emplace(size);
    // A standard size larger than every image of an icon is made from the largest of them; it
    // is then the largest frame, from which the others are made, as Open makes a picture's.
    if (frames.begin()->second.isNull()) {
        const int side = frames.begin()->first;
        frames.begin()->second = resize_lanczos(largest_image, side, side);
    }
    // Fills the null images and remakes the frames that are not in `kept`. The sizes taken from
    // the file pass through as opened.
    frames = regenerate_frames(frames, kept);
    // The other enlarged sizes come from the largest image too, but only once the others are
    // made: none of them is made from an enlarged one.
    for (int size : enlarged)
        if (!frames.count(size)) frames[size] = resize_lanczos(largest_image, size, size);
    // Must come last, because a size that is not wanted may be the source of one that is. With
    // --sizes 48 and an icon holding only a 256, the 48 is made from the 256 and the 256 is
    // dropped here.
    if (!wanted.empty()) std::erase_if(frames, [&](const auto& entry) { return !wanted.count(entry.first); });

    // Read by the ICO writer alone. An ICNS output is written from the frames and takes none of
    // these choices.
    IconFileOptions file;
    // Needs the final set of frames, so that sizes made above get a storage too.
    file.storage = chosen_storage(frames, opened.storage, options);
    // chosen_storage has already turned every entry into PNG for --smallest. This adds the encoder
    // settings that go with it.
    if (options.smallest) file.encode = preset_encode_options(IcoPreset::Smallest);
    // Hotspots known from the input do not count here: a CUR converted to a .ico name without
    // --hotspot becomes an ordinary icon.
    file.cursor = options.hotspot || is_cursor_name(*options.output);
    if (file.cursor) {
        // The frames run from the largest down, so sizes.front() is the largest image that fits
        // the file, which may be smaller than the largest frame.
        std::vector<int> sizes;
        for (const auto& [size, image] : frames)
            if (size <= ico::kMaxSide) sizes.push_back(size);
        HotspotMap known = opened.hotspots;
        if (options.hotspot) {
            // Only here is the largest written size known, so this usage error can come after the
            // input was opened, though still before anything is written. In a 48 image the valid
            // coordinates are 0 to 47, so 48,0 is refused.
            if (sizes.empty() || !QRect(0, 0, sizes.front(), sizes.front()).contains(*options.hotspot))
                return usage_error(err, QStringLiteral("--hotspot: %1,%2 lies outside the largest image (%3 x %3)")
                                            .arg(options.hotspot->x())
                                            .arg(options.hotspot->y())
                                            .arg(sizes.empty() ? 0 : sizes.front()));
            // Replaces every hotspot of the input instead of adding to them, so that the other
            // sizes are scaled from the given point. A hotspot of 10,4 in a 64 image becomes 5,2
            // in the 32.
            known = {{sizes.front(), *options.hotspot}};
        }
        // Gives a hotspot to the sizes that have none yet, such as those made above, so that each
        // written image has one.
        file.hotspots = completed_hotspots(std::move(known), sizes);
    }

    // A stream (standard output, a pipe, a device) is written straight through, in order; a
    // file is replaced atomically.
    const QString target = *options.output == QLatin1String("-") ? QStringLiteral("/dev/stdout") : *options.output;
    QString error;
    // Only the ICO writer receives `file`. Both write to `target`, in which "-" has been replaced
    // by /dev/stdout.
    const bool written = icns ? write_icns_file(target, frames, &error, StreamTarget::WriteThrough)
                              : write_ico_file(target, frames, &error, StreamTarget::WriteThrough, file);
    if (!written) {
        // Names the output as it was typed, so a failure on standard output is reported for "-".
        report(err, *options.output, error);
        return kCliFailure;
    }
    return kCliOk;
}

// The elements of an ICNS file, read whole (within the cap of every file read whole).
int list_icns(InputFile& file, QTextStream& out, QTextStream& err) {
    QByteArray data;
    QString error;
    std::vector<IcnsEntryInfo> entries;
    // Two steps share one error text. If reading fails, the parse is skipped and the message of
    // the read stands. The caller has only peeked at the file, so the read starts at its first
    // byte.
    if (!read_input(file, ImageFormat::Icns, &data, &error) || !list_icns_entries(data, &entries, &error)) {
        report(err, file.path(), name_open_error(file.path(), error));
        return kCliFailure;
    }
    int index = 1;
    for (const IcnsEntryInfo& entry : entries) {
        // The type comes straight from the file and could hold any bytes, so it is made printable
        // before it reaches the terminal.
        out << index++ << '\t' << printable_text(entry.type) << '\t';
        // A side of 0 marks an element without an image. The dash keeps the column in place, so
        // every line has the same number of fields for a script to split.
        if (entry.side > 0)
            out << entry.side << 'x' << entry.side;
        else
            out << '-';
        out << '\t' << entry.storage << '\t' << entry.bytes << '\n';
    }
    return kCliOk;
}

// Chooses the listing by the file's content and never by its name. The tests run from the
// recognisable formats down to ICO, which takes whatever is left, so a file of no known kind ends
// with the ICO reader's error message.
int list(const QString& path, QTextStream& out, QTextStream& err) {
    // Of an ICO, only the directory and the entries' headers are read: no cap on the file's size.
    InputFile file;
    // The largest qint64 switches off the size limit that open would apply. A lister that reads
    // the whole file, like list_icns, has to apply a limit itself.
    if (const FileResult<> opened = file.open(path, std::numeric_limits<qint64>::max()); !opened) {
        report(err, path, name_open_error(path, opened.problem().describe()));
        return kCliFailure;
    }
    // peek does not move the read position, so each later test, and the lister finally chosen,
    // still finds the file at its start.
    if (starts_like_icns(file.device().peek(icns::header::kSize))) return list_icns(file, out, err);
    // Hands over the path and not the open file, unlike the listings around it.
    if (is_listed_cursor(file.device().peek(16))) return list_cursor(path, out, err);
    if (is_program_input(file)) return list_program(file, out, err);
    if (is_picture_input(file)) return list_picture(file, out, err);
    // Stays last, because no test guards it: any format tested after this line would be reported
    // as a broken ICO.
    const Result<std::vector<IcoEntryInfo>, IcoProblem> listed = list_ico_entries(file.device());
    if (!listed) {
        report(err, path, name_open_error(path, listed.problem().describe()));
        return kCliFailure;
    }
    const std::vector<IcoEntryInfo>& entries = *listed;
    int index = 1;
    for (const IcoEntryInfo& entry : entries) {
        // Example of a line, with tabs between the fields: 1, 256x256, 32, PNG, 10240. The index
        // counts from 1 in directory order.
        out << index++ << '\t' << entry.width << 'x' << entry.height << '\t' << entry.bits_per_pixel << '\t'
            << (entry.is_png ? "PNG" : "BMP") << '\t' << entry.bytes;
        // Only a cursor's entry has a hotspot. For an icon the field is left out altogether, so
        // its lines have five fields and a cursor's six.
        if (entry.hotspot) out << '\t' << entry.hotspot->x() << ',' << entry.hotspot->y();
        out << '\n';
    }
    return kCliOk;
}

// Stores the value of an option that takes one ("-o", "--output", "--sizes", "--list"); the
// exit status of a usage error when the value cannot be taken.
std::optional<int> take_value(const QString& name, const QString& value, Options* options, QTextStream& err) {
    // Gets the name with any "=VALUE" already cut off, and must be called only with a name from
    // the takes_value list in parse_arguments. An empty result means the value was stored and
    // parsing goes on; a number is the status to end the run with.
    if (name == QLatin1String("-o") || name == QLatin1String("--output")) {
        // -o and --output share one field, so giving one of each is also refused.
        if (options->output) return usage_error(err, QStringLiteral("more than one output given"));
        if (value.isEmpty()) return usage_error(err, QStringLiteral("empty output file name"));
        options->output = value;
    } else if (name == QLatin1String("--storage")) {
        if (options->storage) return usage_error(err, QStringLiteral("--storage given more than once"));
        if (value == QLatin1String("png"))
            options->storage = StorageChoice::Png;
        else if (value == QLatin1String("bmp"))
            options->storage = StorageChoice::Bmp;
        else if (value == QLatin1String("auto"))
            options->storage = StorageChoice::Auto;
        else
            return usage_error(err, QStringLiteral("--storage: '%1' is not png, bmp or auto").arg(value));
    } else if (name == QLatin1String("--hotspot")) {
        if (options->hotspot) return usage_error(err, QStringLiteral("--hotspot given more than once"));
        // Stored first and tested after: the empty optional of a failed parse is the signal. The
        // half-filled options do not matter then, because the run ends.
        options->hotspot = parse_hotspot(value);
        if (!options->hotspot) return usage_error(err, QStringLiteral("--hotspot: '%1' is not X,Y").arg(value));
    } else if (name == QLatin1String("--sizes")) {
        // Must be tested before the parse below overwrites the field, or a second --sizes would
        // replace the first without a word.
        if (options->sizes) return usage_error(err, QStringLiteral("--sizes given more than once"));
        QString problem;
        options->sizes = parse_sizes(value, &problem);
        if (!options->sizes) return usage_error(err, problem);
    } else if (name == QLatin1String("--target")) {
        // Checks both fields, so an export target and a cursor target cannot be mixed by giving
        // --target twice.
        if (options->targets || options->cursor_target)
            return usage_error(err, QStringLiteral("--target given more than once"));
        QString problem;
        // The cursor targets have a parser and an export path of their own. The value decides
        // which of the two fields is set, and run_cli later branches on that field.
        if (names_cursor_target(value)) {
            options->cursor_target = parse_cursor_target(value, &problem);
            if (!options->cursor_target) return usage_error(err, problem);
        } else {
            options->targets = parse_targets(value, &problem);
            if (!options->targets) return usage_error(err, problem);
        }
    } else if (name == QLatin1String("--name")) {
        if (options->export_options.name) return usage_error(err, QStringLiteral("--name given more than once"));
        options->export_options.name = value;
        options->export_option_given = true;
    } else if (name == QLatin1String("--appearance")) {
        if (options->appearance) return usage_error(err, QStringLiteral("--appearance given more than once"));
        // An unknown word gives an empty optional. It must not fall back to Default, as a misspelt
        // "drak" would then quietly export the wrong appearance.
        options->appearance = parse_appearance(value);
        if (!options->appearance)
            return usage_error(err, QStringLiteral("--appearance: '%1' is not default, dark or mono").arg(value));
    } else if (name == QLatin1String("--tray-from")) {
        // There is no test for a repeat here: the last --tray-from wins, and the same goes for
        // --background.
        if (value != QLatin1String("art") && value != QLatin1String("mono"))
            return usage_error(err, QStringLiteral("--tray-from: '%1' is not art or mono").arg(value));
        options->export_options.tray_from_mono = value == QLatin1String("mono");
        options->export_option_given = true;
    } else if (name == QLatin1String("--group")) {
        if (options->group.group) return usage_error(err, QStringLiteral("--group given more than once"));
        // Refused here because run_cli and convert test only whether a group was given, and an
        // empty one would pass as given.
        if (value.isEmpty()) return usage_error(err, QStringLiteral("empty group for --group"));
        options->group.group = value;
    } else if (name == QLatin1String("--language")) {
        if (options->group.language) return usage_error(err, QStringLiteral("--language given more than once"));
        // 0 is a valid language number, so "not given" has to be the empty optional and not a
        // zero.
        options->group.language = parse_language(value);
        if (!options->group.language)
            return usage_error(err, QStringLiteral("--language: '%1' is not a number from 0 to 65535").arg(value));
    } else if (name == QLatin1String("--background")) {
        // Parsed into a local first, as the field is a plain colour and cannot hold "no colour".
        // The flag set below is then the only record that the option was given.
        const std::optional<QColor> colour = parse_background(value);
        if (!colour) return usage_error(err, QStringLiteral("--background: '%1' is no colour #rrggbb").arg(value));
        options->export_options.background = *colour;
        options->export_option_given = true;
    } else {
        // Everything not matched above is taken for --list. An option added to takes_value but
        // given no branch in this function would store its value as the file to list.
        if (options->list_file) return usage_error(err, QStringLiteral("--list given more than once"));
        if (value.isEmpty()) return usage_error(err, QStringLiteral("empty file name for --list"));
        options->list_file = value;
    }
    return std::nullopt;
}

// Reads every argument into `options`; the exit status when the command line settles the run
// by itself (--help, --version, a usage error).
std::optional<int> parse_arguments(const QStringList& args, Options* options, QTextStream& out, QTextStream& err) {
    // Set by "--" and never cleared, so that a file whose name starts with a dash can be given:
    // "-- -logo.png -o out.ico" fails, however, because -o is then an operand too.
    bool only_operands = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A lone "-" counts as an operand here. After -o it never gets this far, because the
        // option has already consumed it as its value.
        if (only_operands || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (options->input) return usage_error(err, QStringLiteral("unexpected argument '%1'").arg(arg));
            options->input = arg;
            continue;
        }
        // Sits below the operand test on purpose: a second "--" is then an operand like any other
        // name.
        if (arg == QLatin1String("--")) {
            only_operands = true;
            continue;
        }
        // Ends the parse at once, so whatever follows is not examined. A fault earlier on the line
        // has already been reported by then. The text goes to `out` with status 0, whereas the
        // usage after a fault goes to `err`.
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out << kUsage << '\n' << kHelp;
            return kCliOk;
        }
        if (arg == QLatin1String("--regenerate")) {
            options->regenerate = true;
            continue;
        }
        if (arg == QLatin1String("--standard-sizes")) {
            options->standard_sizes = true;
            continue;
        }
        if (arg == QLatin1String("--classic")) {
            options->classic = true;
            continue;
        }
        if (arg == QLatin1String("--smallest")) {
            options->smallest = true;
            continue;
        }
        if (arg == QLatin1String("--display-p3")) {
            options->export_options.keep_display_p3 = true;
            options->export_option_given = true;
            continue;
        }
        // The conditional yields one of three bool fields as something that can be assigned to.
        // --macos-inset is the last branch, so a fourth option added to this test without a branch
        // of its own would switch the inset on.
        if (arg == QLatin1String("--macos-inset") || arg == QLatin1String("--iconset") ||
            arg == QLatin1String("--svg-favicon")) {
            (arg == QLatin1String("--iconset")       ? options->export_options.iconset
             : arg == QLatin1String("--svg-favicon") ? options->export_options.svg_favicon
                                                     : options->export_options.macos_inset) = true;
            options->export_option_given = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            out << kProgram << ' ' << GLIMMER_VERSION << '\n';
            return kCliOk;
        }

        // Options with a value: "--name VALUE" or "--name=VALUE" ("-o VALUE" only).
        QString name = arg;
        // Stays empty when no "=" was used, which differs from an empty value: "--output=" gives
        // an empty string, does not swallow the next argument, and is refused by take_value.
        std::optional<QString> value;
        // Only long options are split. "-o=x.ico" keeps its whole text as the name and ends as an
        // unknown option.
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            name = arg.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first "=", later ones included: "--name=a=b" gives the
            // name "a=b".
            value = arg.section(QLatin1Char('='), 1);
        }
        // Has to agree with the branches of take_value. A plain flag written with a value, such as
        // "--classic=1", is not in the list and is reported as unknown.
        const bool takes_value = name == QLatin1String("-o") || name == QLatin1String("--output") ||
                                 name == QLatin1String("--sizes") || name == QLatin1String("--list") ||
                                 name == QLatin1String("--storage") || name == QLatin1String("--hotspot") ||
                                 name == QLatin1String("--target") || name == QLatin1String("--name") ||
                                 name == QLatin1String("--background") || name == QLatin1String("--appearance") ||
                                 name == QLatin1String("--tray-from") || name == QLatin1String("--group") ||
                                 name == QLatin1String("--language");
        if (!takes_value) return usage_error(err, QStringLiteral("unknown option '%1'").arg(name));
        if (!value) {
            if (i + 1 >= args.size()) return usage_error(err, QStringLiteral("option '%1' needs a value").arg(name));
            // Takes the next argument whatever it looks like and moves the loop past it. This is
            // what lets "-o -" work, and it also means that "--name --iconset" uses "--iconset" as
            // the name.
            value = args.at(++i);
        }
        if (const std::optional<int> status = take_value(name, *value, options, err)) return status;
    }
    return std::nullopt;
}

}  // namespace

// Picks the one job the command line asks for and returns its exit status. The order of the
// branches matters: each relies on the earlier ones having returned, and convert, the last, on
// every check before it. --check and --extract come first because parse_arguments does not know
// them and would call them unknown options.
int run_cli(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (is_check_command(args)) return run_check_command(args, out, err);
    if (is_extract_command(args)) return run_extract_command(args, out, err);
    Options options;
    if (const std::optional<int> status = parse_arguments(args, &options, out, err)) return *status;
    // Handled before the checks for an input and an output, which a listing does not have.
    if (options.list_file) {
        if (options.input) return usage_error(err, QStringLiteral("--list takes no other file"));
        // Refuses what a listing would otherwise ignore. A new option has to be added to this
        // condition as well, unless it sets export_option_given.
        if (options.output || options.sizes || options.regenerate || options.standard_sizes || options.storage ||
            options.classic || options.smallest || options.hotspot || options.targets || options.cursor_target ||
            options.export_option_given || options.appearance || options.group.group || options.group.language)
            return usage_error(err, QStringLiteral("--list cannot be combined with any other option"));
        // Documents of layers are sorted out by path before list opens the file, with the same
        // test that convert uses to choose how to open its input.
        if (is_layered_input(*options.list_file)) return list_layered(*options.list_file, out, err);
        return list(*options.list_file, out, err);
    }
    // From here on input and output are both set and not empty, which every branch below counts on
    // when it dereferences them.
    if (!options.input) return usage_error(err, QStringLiteral("no input file given"));
    if (options.input->isEmpty()) return usage_error(err, QStringLiteral("empty input file name"));
    if (!options.output) return usage_error(err, QStringLiteral("no output file given (-o OUTPUT)"));
    // The options that shape an ICO file, gathered for the branches that take none of them. The
    // appearance and the group are left out, because those branches treat them differently.
    const bool icon_options = options.sizes || options.regenerate || options.standard_sizes || options.storage ||
                              options.classic || options.smallest || options.hotspot;
    if (options.cursor_target) {
        // The colour has no record of its own of being given, so it is recognised by differing
        // from white, its default.
        if (icon_options || options.appearance || options.export_options.background != QColor(Qt::white) ||
            options.export_options.iconset || options.export_options.macos_inset || options.export_options.svg_favicon)
            return usage_error(err, QStringLiteral("--target xcursor and cursor-theme take --name alone"));
        return export_cursor_target(*options.cursor_target, *options.input, *options.output,
                                    options.export_options.name, err);
    }
    if (options.targets) {
        // The appearance is missing from this list on purpose, since an export does take it and it
        // is passed on below.
        if (options.sizes || options.regenerate || options.standard_sizes || options.storage || options.classic ||
            options.smallest || options.hotspot || options.group.group || options.group.language)
            return usage_error(
                err, QStringLiteral("--target cannot be combined with --sizes, --regenerate or the storage options"));
        // Completes a copy with the two values that are kept outside export_options while parsing:
        // the targets, known to be set here, and the appearance, with Default when none was given.
        TargetOptions export_options = options.export_options;
        export_options.targets = *options.targets;
        export_options.appearance = options.appearance.value_or(Appearance::Default);
        return export_targets(*options.input, *options.output, export_options, err);
    }
    // Both kinds of --target have returned by now, so any export option that was given would have
    // no effect.
    if (options.export_option_given)
        return usage_error(
            err, QStringLiteral("--name, --background, --macos-inset, --iconset, --svg-favicon, --display-p3 and "
                                "--tray-from need --target"));
    // The output's name alone decides this branch. It comes before the size checks because a
    // document is not bound by the limits of an ICO file.
    if (is_glimmer_document_name(*options.output)) {
        // A single appearance or a chosen list of sizes would contradict a file that holds them
        // all, so these options are refused and not dropped.
        if (icon_options || options.appearance || options.group.group || options.group.language)
            return usage_error(
                err, QStringLiteral("a .glimmer document keeps every size and appearance: it takes no other option"));
        return convert_to_glimmer(*options.input, *options.output, err);
    }
    // --smallest makes every size a lone PNG, which the other two contradict. --classic with
    // --storage stays allowed: the first adds variants, the second decides how the main entry is
    // stored.
    if (options.smallest && (options.classic || options.storage))
        return usage_error(err, QStringLiteral("--smallest cannot be combined with --classic or --storage"));
    // --sizes is the complete list of what is written, and convert drops every other size at the
    // end. Standard sizes added beside it would be made and then thrown away.
    if (options.sizes && options.standard_sizes)
        return usage_error(err, QStringLiteral("--sizes cannot be combined with --standard-sizes"));
    // An ICO or CUR file holds sides up to 256: a larger one asked for is a fault of the command,
    // not a size to leave out of the file.
    if (options.sizes && !options.output->endsWith(QLatin1String(".icns"), Qt::CaseInsensitive)) {
        QStringList larger;
        // Walks the set backwards so that the message names the largest first: --sizes 48,512,1024
        // for a .ico gives "up to 256, not 1024, 512".
        for (auto it = options.sizes->rbegin(); it != options.sizes->rend(); ++it)
            if (*it > ICO_MAX_SIDE) larger << QString::number(*it);
        if (!larger.isEmpty())
            return usage_error(err, QStringLiteral("--sizes: an ICO or CUR file holds sides up to %1, not %2")
                                        .arg(ICO_MAX_SIDE)
                                        .arg(larger.join(QStringLiteral(", "))));
    }
    // Depends on both names because either side can make it a cursor conversion: what the input
    // holds or what the output is called.
    if (is_cursor_conversion(*options.input, *options.output)) {
        if (icon_options)
            return usage_error(err, QStringLiteral("an animated or X11 cursor is converted without the icon options"));
        return convert_cursor(*options.input, *options.output, err);
    }
    // Reached only for a plain icon or cursor file. The usage errors still raised inside convert
    // are the clash of appearance and group and those that need the opened input, such as a
    // hotspot outside the image.
    return convert(options, err);
}

}  // namespace glimmer
