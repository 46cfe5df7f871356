#pragma once

#include <QStringList>
#include <vector>

#include "document/rgba.h"

namespace glimmer {

// The last colours used (drawn with, picked or chosen), the newest first, each once, at most
// kCount. As text: one "#rrggbbaa" per colour, as the settings keep them.
class RecentColors {
public:
    static constexpr int kCount = 8;

    const std::vector<Rgba>& colors() const { return colors_; }
    // `color` becomes the newest; the oldest falls off beyond kCount. False when it was the
    // newest already.
    bool add(Rgba color);

    QStringList to_text() const;
    // Entries that are not "#rrggbbaa" are left out.
    static RecentColors from_text(const QStringList& text);

private:
    std::vector<Rgba> colors_;
};

}  // namespace glimmer
