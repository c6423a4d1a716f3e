// A path too long for its place keeps its file's name whole while the name
// fits, and never draws past its room.
#include "shell/ui/pathlabel.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

using vellumo::shell::PathLabel;

TEST(PathLabel, ShortensTheFoldersBeforeTheFilesName) {
    const QFontMetrics metrics{QFont()};
    const QString name = QStringLiteral("/Visite du château.mp4");
    const QString path = QStringLiteral("/home/prof/Sorties de l'année scolaire/Classe de découverte") + name;
    // Rooms are derived from measured widths, because the default font, and so the pixel widths,
    // can differ between machines.
    const int nameWidth = metrics.horizontalAdvance(name);
    struct Row {
        const char* what;
        QString text;
        int room;
        // False means the ending is not checked, not that the name has to be cut.
        bool keepsName;
    };
    // The second room holds the whole name plus "/home…", so the folders must give way; the third
    // is half the name's width, so the name itself has to be cut.
    const Row rows[] = {
        {"fits whole", path, metrics.horizontalAdvance(path) + 4, true},
        {"folders shortened", path, nameWidth + metrics.horizontalAdvance(QStringLiteral("/home…")), true},
        {"name alone too wide", path, nameWidth / 2, false},
        {"a title, no folder", QStringLiteral("Une présentation des châteaux de la Loire"), 80, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString shown = PathLabel::shown(row.text, metrics, row.room);
        EXPECT_LE(metrics.horizontalAdvance(shown), row.room) << qPrintable(shown);
        EXPECT_FALSE(shown.isEmpty());
        if (row.keepsName) EXPECT_TRUE(shown.endsWith(name)) << qPrintable(shown);
        // The ellipsis is required only where the text is wider than its room, so the first row,
        // with 4 pixels to spare, is exempt.
        if (metrics.horizontalAdvance(row.text) > row.room) EXPECT_TRUE(shown.contains(u'…')) << qPrintable(shown);
    }
}
