// The tiles that an undo step keeps.
#include <gtest/gtest.h>

#include "document/history.h"
#include "document/rgba.h"
#include "support/patterns.h"

using namespace glimmer;
using glimmer::fixtures::gradient_pattern;

TEST(TileSet, KeepsTheFirstStateOfEachTileAndTradesItBack) {
    // 150 x 100: tiles of 64, cut to 22 and 36 at the right and bottom edges.
    QImage picture(150, 100, QImage::Format_RGBA8888);
    picture.fill(Qt::transparent);
    const QImage blank = picture.copy();
    TileSet tiles(picture.size());
    EXPECT_EQ(tiles.tile_of(149, 99), 5);
    tiles.keep(picture, tiles.tile_of(149, 99));
    set_pixel(picture, 149, 99, {1, 2, 3, 4});
    tiles.keep(picture, tiles.tile_of(130, 70));  // the same tile: the first keep wins
    set_pixel(picture, 130, 70, {5, 6, 7, 8});
    tiles.keep(picture, tiles.tile_of(0, 0));
    set_pixel(picture, 0, 0, {9, 9, 9, 9});
    EXPECT_EQ(tiles.bounds(), QRect(0, 0, 150, 100).intersected(QRect(0, 0, 64, 64)) | QRect(128, 64, 22, 36));
    // Blank tiles keep their colour alone.
    EXPECT_LT(tiles.bytes(), 1024);

    const QImage drawn = picture.copy();
    tiles.swap_with(picture);
    EXPECT_EQ(picture, blank);
    tiles.swap_with(picture);
    EXPECT_EQ(picture, drawn);
    // Now the tiles hold the blank state again: kept as pixels, not colours.
    tiles.swap_with(picture);
    EXPECT_EQ(picture, blank);
    EXPECT_GT(tiles.bytes(), 64 * 64 * 4);
}

TEST(TileSet, KeepsTheTilesWhereTwoPicturesDifferAndTheirExactRectangle) {
    const QImage before = gradient_pattern(200, 200, 3);
    QImage after = before.copy();
    set_pixel(after, 70, 5, {0, 0, 0, 255});
    set_pixel(after, 100, 30, {0, 0, 0, 255});
    set_pixel(after, 190, 199, {0, 0, 0, 255});
    TileSet tiles(before.size());
    EXPECT_EQ(tiles.keep_changes(before, after), QRect(QPoint(70, 5), QPoint(190, 199)));
    EXPECT_EQ(tiles.bounds(), QRect(64, 0, 64, 64) | QRect(128, 192, 64, 8));
    tiles.drop_unchanged(after);  // nothing: every kept tile differs from it
    EXPECT_EQ(tiles.bounds(), QRect(64, 0, 64, 64) | QRect(128, 192, 64, 8));
    QImage undone = after.copy();
    tiles.swap_with(undone);
    EXPECT_EQ(undone, before);
    tiles.drop_unchanged(after);  // the tiles hold what `after` holds now
    EXPECT_TRUE(tiles.empty());
    EXPECT_TRUE(tiles.keep_changes(before, before).isEmpty());

    // Kept whole before an edit, then dropped where the edit left them: the same tiles.
    TileSet whole(before.size());
    whole.keep_all(before);
    EXPECT_EQ(whole.bounds(), before.rect());
    EXPECT_EQ(whole.drop_unchanged_and_bound(after), QRect(QPoint(70, 5), QPoint(190, 199)));
    EXPECT_EQ(whole.bounds(), QRect(64, 0, 64, 64) | QRect(128, 192, 64, 8));
    QImage undone_too = after.copy();
    whole.swap_with(undone_too);
    EXPECT_EQ(undone_too, before);
}
