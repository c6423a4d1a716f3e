/*
 * Checks the files that carry a single zone from one project to another. A zone is written as one
 * scrambled record, and importing reads that record, cleans its fields and adds the zone at the
 * end of the table. The tests follow this path with good records, odd ones, unreadable files and a
 * full project, and watch the Saved flag along the way.
 */
#include "presentation/project/ct_declarations.h"
#include "projectsamples.h"

#include "platform/ansi.h"
#include "shell/scrambler.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
using namespace vellumo::presentation::CT_Declarations;
using namespace vellumo::presentation::samples;

TEST(ZoneFile, ExportThenImportGivesASecondIdenticalZone) {
    QTemporaryDir dir;
    PresentationProject p;
    fillSmallProject(p);
    p.Saved = true;
    // Copies, because the imports in the loop add rows to the table these zones come from.
    const PresentationZone cases[] = {p.Zones[0], p.Zones[1], {"Vide", {}, {}, {}, {}}};
    for (const PresentationZone& zone : cases) {
        SCOPED_TRACE(zone.Title.toStdString());
        const QString file = dir.filePath(zone.Title + ".vpz");
        ASSERT_TRUE(WriteZoneFile(zone, file).ok);
        // One scrambled record, no header, no line end.
        EXPECT_EQ(vellumo::shell::ReadScrambledFile(file), ZoneRecord(zone));
        // Scrambling keeps the length: one byte in the file for each byte of the record in the
        // Windows code page.
        EXPECT_EQ(fileBytes(file).size(), vellumo::platform::toAnsi(ZoneRecord(zone)).size());

        const int before = p.Zones.size();
        const ZoneImportResult result = ImportZoneFile(p, file);
        EXPECT_TRUE(result.imported);
        ASSERT_EQ(p.Zones.size(), before + 1);
        EXPECT_EQ(p.Zones[before], zone);
        EXPECT_FALSE(p.Saved) << "an imported zone must be saved before the project is closed";
        // Set again so that the next import has to clear it anew.
        p.Saved = true;
    }

    // Into a project without zones: zone 0.
    PresentationProject empty;
    ResetProject(empty);
    // Reads the file the first loop pass wrote, which is named after the zone's title.
    ASSERT_TRUE(ImportZoneFile(empty, dir.filePath("Donjon.vpz")).imported);
    ASSERT_EQ(empty.Zones.size(), 1);
    EXPECT_EQ(empty.Zones[0], p.Zones[0]);
}

TEST(ZoneFile, WhatAFileHoldsIsReadAsFarAsItGoesAndMadeSafe) {
    QTemporaryDir dir;
    // Fields missing at the end stay empty and those after the fifth are dropped. The outline with
    // a quote in it is emptied as a whole, while paths shrink to their file name. Line breaks
    // vanish without a space here, so 1, and 2 join to 1,2.
    struct Case {
        QString record;
        PresentationZone zone;
    } cases[] = {
        {"Sans séparateur", {"Sans séparateur", {}, {}, {}, {}}},
        {"T\\:\\1,2,1,2", {"T", "1,2,1,2", {}, {}, {}}},
        {"T\\:\\1,2\\:\\p.png\\:\\x\\:\\m.mp4\\:\\extra\\:\\more", {"T", "1,2", "p.png", "x", "m.mp4"}},
        {"T\\:\\1,2\" onclick=\"x\\:\\../../../home/p.png\\:\\x\\:\\C:\\media\\m.mp3",
         {"T", {}, "p.png", "x", "m.mp3"}},
        {"Ligne\r\ncoupée\\:\\1,\r\n2", {"Lignecoupée", "1,2", {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        const QString file = dir.filePath("z.vpz");
        ASSERT_TRUE(vellumo::shell::WriteScrambledFile(file, c.record).ok);
        EXPECT_EQ(ReadZoneFile(file), c.zone);
    }
}

TEST(ZoneFile, ImportRefusedWhenFullAndNothingAddedFromAnUnreadableFile) {
    QTemporaryDir dir;
    PresentationProject p;
    ResetProject(p);
    writeBytes(dir.filePath("empty.vpz"), {});
    writeBytes(dir.filePath("overflow.vpz"), QByteArray(8, '\xff'));
    for (const QString name : {"empty.vpz", "overflow.vpz", "missing.vpz"}) {
        const ZoneImportResult result = ImportZoneFile(p, dir.filePath(name));
        EXPECT_FALSE(result.imported) << name.toStdString();
        // An unreadable file gives no message in the result, unlike the full table below, so a
        // caller cannot rely on the text to detect failure.
        EXPECT_TRUE(result.message.isEmpty());
    }
    EXPECT_TRUE(p.Zones.isEmpty());
    EXPECT_TRUE(p.Saved);

    ASSERT_TRUE(WriteZoneFile({"Z", "1,1", {}, {}, {}}, dir.filePath("z.vpz")).ok);
    // The same file may be imported again and again: equal zones are not merged, so 51 imports
    // fill the table.
    for (int i = 0; i < kMaxZones; ++i)
        ASSERT_TRUE(ImportZoneFile(p, dir.filePath("z.vpz")).imported);
    const ZoneImportResult refused = ImportZoneFile(p, dir.filePath("z.vpz"));
    EXPECT_FALSE(refused.imported);
    // The text names the limit of 51 and has a no-break space before the colon, which an ordinary
    // space would not match.
    EXPECT_EQ(refused.message,
              "Ce projet contient déjà 51 zones\u00A0: aucune autre zone ne peut y être importée.");
    EXPECT_EQ(p.Zones.size(), kMaxZones);
}
