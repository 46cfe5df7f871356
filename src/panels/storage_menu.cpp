// How each frame is stored in an icon file: the row's storage label and the storage menu of a
// frame.
#include "panels/storage_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <algorithm>

#include "icnsfile/icns.h"
#include "icofile/ico_storage.h"

namespace glimmer {

namespace {

QString storage_name(const EntryStorage& storage) {
    return storage.is_png() ? QStringLiteral("PNG")
                            : QCoreApplication::translate("glimmer::StorageMenu", "%1-bit").arg(storage.bits_per_pixel);
}

bool is_bmp_of(const EntryStorage& storage, int bits) {
    return !storage.is_png() && storage.bits_per_pixel == bits;
}

// Richest first: PNG, then bitmaps by their bits per pixel.
std::vector<EntryStorage> richest_first(std::vector<EntryStorage> storages) {
    std::stable_sort(storages.begin(), storages.end(), [](const EntryStorage& a, const EntryStorage& b) {
        return a.is_png() != b.is_png() ? a.is_png() : a.bits_per_pixel > b.bits_per_pixel;
    });
    return storages;
}

// The variants with or without a bitmap of `bits`, richest first; one already there keeps
// its palette.
std::vector<EntryStorage> with_variant(std::vector<EntryStorage> variants, int bits, bool wanted) {
    std::erase_if(variants, [bits](const EntryStorage& v) { return is_bmp_of(v, bits); });
    if (wanted) variants.push_back(EntryStorage::bmp(bits));
    return richest_first(std::move(variants));
}

bool is_icns(const IconDocument& document) {
    return document.file_kind() == FileKind::Icns;
}

EntryStorage frame_storage(const IconDocument& document, int size) {
    return document.storage(size).value_or(default_storage(size));
}

QString not_in_ico() {
    return QCoreApplication::translate("glimmer::StorageMenu", "Not in .ico files");
}
QString not_in_icns() {
    return QCoreApplication::translate("glimmer::StorageMenu", "Not in .icns files");
}

// How Save writes `size` into an ICNS file: "RGB + mask, PNG"; "Not in .icns files".
QString icns_label(int size) {
    const QStringList names = icns_storages(size);
    return names.isEmpty() ? not_in_icns() : names.join(QStringLiteral(", "));
}

}  // namespace

QString storage_label(const IconDocument& document, int size) {
    if (is_icns(document)) return icns_label(size);
    if (size > ICO_MAX_SIDE) return not_in_ico();
    // Each storage once, with the number of entries stored so where there are several: a file
    // of thousands of entries of one size gives a label of a few words.
    std::vector<std::pair<QString, qsizetype>> names{{storage_name(frame_storage(document, size)), 1}};
    for (const EntryStorage& variant : richest_first(document.variants(size))) {
        const QString name = storage_name(variant);
        const auto same = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == name; });
        if (same != names.end())
            ++same->second;
        else
            names.emplace_back(name, 1);
    }
    QStringList parts;
    for (const auto& [name, count] : names)
        parts << (count == 1 ? name : QStringLiteral("%1 \u00d7%2").arg(name).arg(count));
    return parts.join(QStringLiteral(", "));
}

QString storage_file_name(const IconDocument& document) {
    return is_icns(document) ? QCoreApplication::translate("glimmer::StorageMenu", "an .icns file")
                             : QCoreApplication::translate("glimmer::StorageMenu", "an icon file");
}

void fill_storage_menu(QMenu* menu, IconDocument& document, int size) {
    menu->clear();
    // Save writes an ICNS file in ICNS's own elements; what follows is how an .ico or .cur
    // file saved from it would store the frame.
    if (is_icns(document)) {
        menu->addAction(QCoreApplication::translate("glimmer::StorageMenu", "In .icns files: %1").arg(icns_label(size)))
            ->setEnabled(false);
        menu->addSeparator();
        menu->addSection(QCoreApplication::translate("glimmer::StorageMenu", "In .ico and .cur files"));
    }
    if (size > ICO_MAX_SIDE) {
        menu->addAction(not_in_ico())->setEnabled(false);
        return;
    }
    const EntryStorage frame = frame_storage(document, size);
    const std::vector<EntryStorage> variants = document.variants(size);
    auto* formats = new QActionGroup(menu);
    QAction* png =
        menu->addAction(QCoreApplication::translate("glimmer::StorageMenu", "Store as PNG"),
                        [&document, size, variants] { document.set_storage(size, EntryStorage::png(), variants); });
    // A bitmap keeps the depth it was read with; a PNG frame becomes a 32-bit bitmap.
    QAction* bmp = menu->addAction(
        QCoreApplication::translate("glimmer::StorageMenu", "Store as BMP"), [&document, size, frame, variants] {
            document.set_storage(size, frame.is_png() ? EntryStorage::bmp(32) : frame, variants);
        });
    for (QAction* action : {png, bmp}) {
        action->setCheckable(true);
        formats->addAction(action);
    }
    (frame.is_png() ? png : bmp)->setChecked(true);
    menu->addSeparator();
    for (const int bits : {8, 4}) {
        const bool present =
            std::any_of(variants.begin(), variants.end(), [bits](const EntryStorage& v) { return is_bmp_of(v, bits); });
        QAction* variant = menu->addAction(
            QCoreApplication::translate("glimmer::StorageMenu", "%1-bit Variant").arg(bits),
            [=, &document] { document.set_storage(size, frame, with_variant(variants, bits, !present)); });
        variant->setCheckable(true);
        variant->setChecked(present);
    }
}

}  // namespace glimmer
