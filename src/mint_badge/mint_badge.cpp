#include "mint_badge/mint_badge.h"

#include <QFileInfo>
#include <cstdio>

#include "mint_badge/carried_icon.h"
#include "resources/platform.h"

namespace glimmer::mint_badge {

namespace {

struct LoadState {
    bool done = false;
    std::function<void()> step;  // empty: the real initialisation
};

LoadState& load_state() {
    static LoadState state;
    return state;
}

void real_load_step() {
    try {
        mint_badge(false, true);
    } catch (const std::exception&) {
        // The caller looks for the file afterwards; this failure is not reported by itself.
    }
}

}  // namespace

std::string_view ICON_BASE64() {
    return {carried::ICON_ICO, carried::ICON_ICO_size};
}

QString _get_base_dir() {
    const QString local = env_value(QStringLiteral("LOCALAPPDATA"));
    if (!local.isEmpty()) return local;
    const auto& home = current_platform().home;
    return home ? home() : QString();
}

QString get_icon_path() {
    const QString title = QString::fromLatin1(TITLE);
    return join_path(_get_base_dir(), {QString::fromLatin1(APP_NAME), title, title + QString::fromLatin1(EXT)});
}

QByteArray _decode_icon_base64(std::string_view text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) return *decoded;
    QString reason;
    switch (decoded.decodingStatus) {
        case QByteArray::Base64DecodingStatus::IllegalInputLength:
            reason = QStringLiteral("the text's length is not a multiple of four");
            break;
        case QByteArray::Base64DecodingStatus::IllegalCharacter:
            reason = QStringLiteral("the text holds a character outside the base64 alphabet");
            break;
        case QByteArray::Base64DecodingStatus::IllegalPadding:
            reason = QStringLiteral("the text's padding is wrong");
            break;
        case QByteArray::Base64DecodingStatus::Ok:
            break;
    }
    throw ResourceError(QStringLiteral("ICON_BASE64 data is invalid: %1").arg(reason));
}

QString mint_badge(bool force, bool quiet) {
    const QString icon_path = get_icon_path();
    make_folders(QFileInfo(icon_path).path());
    if (QFileInfo::exists(icon_path) && !force) return icon_path;
    write_resource_file(icon_path, _decode_icon_base64(ICON_BASE64()));
    if (!quiet) {
        std::printf("Icon written to: %s\n", to_display_path(icon_path).toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return icon_path;
}

void load() {
    LoadState& state = load_state();
    if (state.done) return;
    state.done = true;
    if (state.step)
        state.step();
    else
        real_load_step();
}

ScopedLoadStep::ScopedLoadStep(std::function<void()> step) {
    load_state() = LoadState{false, std::move(step)};
}

ScopedLoadStep::~ScopedLoadStep() {
    load_state() = LoadState{};
}

}  // namespace glimmer::mint_badge
