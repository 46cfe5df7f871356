// The editor says once, in its status bar, what an open did to a picture's colours.
#include <QStatusBar>

#include "gui/editor_fixture.h"
#include "support/colour_fixtures.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"

namespace {

using namespace glimmer;
using namespace glimmer::testing;
using namespace glimmer::fixtures;

class OpenColour : public EditorTest {};

TEST_F(OpenColour, TheStatusBarSaysWhatWasDoneToThePicturesColours) {
    const QImage art = known_colours(64);
    const QString wide = home.filePath("wide.png"), plain = home.filePath("plain.png");
    ASSERT_TRUE(write_file(wide, with_png_chunks(png_bytes(art), iccp_chunk(display_p3_icc()))));
    ASSERT_TRUE(write_file(plain, png_bytes(art)));
    open_and_wait(wide);
    EXPECT_EQ(root->statusBar()->currentMessage(), QStringLiteral("Converted from Display P3 to sRGB"));
    EXPECT_FALSE(SameRgba(frame(64), art));
    root->statusBar()->clearMessage();
    open_and_wait(plain);
    EXPECT_EQ(root->statusBar()->currentMessage(), QString());
    EXPECT_TRUE(SameRgba(frame(64), art));
    EXPECT_TRUE(script.errors.empty());
}

}  // namespace
