// The one list a page generation hands its file names out from.

#include "shell/pagenames.h"

#include <gtest/gtest.h>

using vellumo::shell::PageFileNames;
using vellumo::shell::PageFolder;

// Names that one disk or another takes for the same file, or hides, never
// reach the page: each is handed a name of its own, visible everywhere.
TEST(PageFileNames, HandsEveryFileANameOfItsOwn) {
    PageFileNames names;
    for (const char* own : {"mon_exercice.htm", "mon_exercice.js", "jquery_min.js", "wz_tooltip.js", "img"})
        names.reserve(PageFolder::Html, own);
    names.reserve(PageFolder::Img, "trans.png");
    const struct {
        PageFolder folder;
        QString key, wanted, handed;
    } cases[] = {
        {PageFolder::Html, "aide", "aide.txt", "aide.txt"},
        {PageFolder::Html, "jquery", "jquery_min.js", "jquery_min_2.js"},
        {PageFolder::Html, "tooltip", "WZ_Tooltip.js", "WZ_Tooltip_2.js"},
        {PageFolder::Html, "page", "mon_exercice.htm.", "mon_exercice_2.htm"},
        {PageFolder::Html, "blank", "mon_exercice.js  ", "mon_exercice_2.js"},
        {PageFolder::Html, "hidden", ".htm.htm", "_htm.htm"},
        {PageFolder::Html, "folder", "IMG", "IMG_2"},
        {PageFolder::Img, "accent", QString::fromUtf8("trans.png"), "trans_2.png"},
        {PageFolder::Img, "other", QString::fromUtf8("Trâns.PNG"), QString::fromUtf8("Trâns_3.PNG")},
        // Each folder has its own names.
        {PageFolder::Img, "same in html", "aide.txt", "aide.txt"},
        // The same file asked again keeps its name.
        {PageFolder::Html, "jquery", "autre.js", "jquery_min_2.js"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.hand(c.folder, c.key, c.wanted), c.handed) << qPrintable(c.key);
    EXPECT_EQ(names.handed(PageFolder::Html, "page"), "mon_exercice_2.htm");
    EXPECT_EQ(names.handed(PageFolder::Html, "nothing"), "");
}

// A media file is published with all its formats under one base that none
// of them shares with another file's formats; a base is never hidden.
TEST(PageFileNames, MediaFamiliesNeverMeet) {
    PageFileNames names;
    const struct {
        QString stored, base;
    } cases[] = {
        {QString::fromUtf8("Été.mp3"), "ete."},
        {"ete.mp3", "ete_2."},
        {"ETE.ogg", "ete_3."},
        {"...mp3", "_.."},
        {".profile.mp3", "_profile."},
        {QString::fromUtf8("Été.mp3"), "ete."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.handMedia(c.stored), c.base) << qPrintable(c.stored);
    EXPECT_EQ(names.mediaBase("ete.mp3"), "ete_2.");
    EXPECT_EQ(names.media("ETE.ogg"), "ete_3.ogg");
    // One never handed out keeps its safe base.
    EXPECT_EQ(names.mediaBase("Son Clip.MP3"), "son_clip.");
}

TEST(PageFileNames, DiskKeyIgnoresWhatDisksIgnore) {
    EXPECT_EQ(PageFileNames::DiskKey("Ete.MP3."), PageFileNames::DiskKey(QString::fromUtf8("été.mp3")));
    EXPECT_EQ(PageFileNames::DiskKey("page.htm . "), PageFileNames::DiskKey("PAGE.HTM"));
    EXPECT_NE(PageFileNames::DiskKey("page.htm"), PageFileNames::DiskKey("page.html"));
}
