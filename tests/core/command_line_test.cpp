#include <gtest/gtest.h>

#include "app/command_line.h"

TEST(CommandLine, FirstArgumentWithOuterQuotesRemoved) {
    struct Case {
        QStringList args;
        QString file;
    };
    const Case cases[] = {
        {{"glimmerdraw"}, ""},
        {{"glimmerdraw", "icon.ico"}, "icon.ico"},
        {{"glimmerdraw", "\"C:\\My Icons\\a.ico\""}, "C:\\My Icons\\a.ico"},
        {{"glimmerdraw", "\"\"a.ico\""}, "a.ico"},      // unpaired and repeated quotes
        {{"glimmerdraw", "a\"b.ico\"\""}, "a\"b.ico"},  // a quote inside stays
        {{"glimmerdraw", "\"\"\""}, ""},
        {{"glimmerdraw", "first.ico", "second.ico"}, "first.ico"},
    };
    for (const Case& c : cases) EXPECT_EQ(glimmer::file_argument(c.args), c.file) << c.args.join(' ').toStdString();
}
