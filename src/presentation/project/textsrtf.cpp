#include "presentation/project/textsrtf.h"

#include "platform/filewrite.h"
#include "platform/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace vellumo::presentation::CT_Declarations {

namespace {

// The font a rich-text box writes in when the text chooses none.
QFont boxFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.5);
    return font;
}

// One item as the RTF a box holding it alone writes: a text that is not RTF
// counts as plain text; a title gets the title format over all of it.
QByteArray itemRtf(const QString& text, bool title) {
    QTextDocument item;
    item.setUndoRedoEnabled(false);
    item.setDefaultFont(boxFont());
    if (!platform::ReadRtf(platform::RtfBytes(text), &item))
        item.setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    if (title) {
        QTextCursor all(&item);
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setFontFamilies({QStringLiteral("Arial")});
        format.setFontPointSize(10);
        format.setForeground(QColor(Qt::black));
        format.setFontWeight(QFont::Bold);
        format.setFontItalic(false);
        format.setFontUnderline(false);
        all.mergeCharFormat(format);
        all.mergeBlockCharFormat(format);
        QTextBlockFormat left;
        left.setAlignment(Qt::AlignLeft);
        all.mergeBlockFormat(left);
    }
    return platform::WriteRtf(item);
}

} // namespace

QByteArray AllTextsRtf(const PresentationProject& project) {
    QTextDocument all;
    all.setUndoRedoEnabled(false);
    all.setDefaultFont(boxFont());
    QTextCursor cursor(&all);
    const auto append = [&](const QString& text, bool title) {
        platform::InsertRtf(cursor, itemRtf(text, title));
    };
    // A title is one paragraph; an empty text adds nothing.
    for (const PresentationPoint& point : project.Points) {
        append(point.Name, true);
        if (!point.Text.isEmpty()) append(point.Text, false);
    }
    for (const PresentationZone& zone : project.Zones) {
        append(zone.Title, true);
        if (!zone.Text.isEmpty()) append(zone.Text, false);
    }
    // Each item brings its paragraph end: the empty paragraph left after the
    // last one is not part of the document.
    if (all.blockCount() > 1 && all.lastBlock().length() <= 1) {
        cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
    }
    return platform::WriteRtf(all);
}

QString TextsRtfProposedName(const QString& pageWeb) {
    // Cut in the file name only: a dot in a folder name is not an extension.
    const qsizetype separator = std::max(pageWeb.lastIndexOf(u'/'), pageWeb.lastIndexOf(u'\\'));
    const qsizetype dot = pageWeb.indexOf(u'.', separator + 1);
    return dot < 0 ? pageWeb : pageWeb.left(dot);
}

shell::FileWriteResult WriteRtfFile(const QString& path, const QByteArray& rtf) {
    QString error;
    if (!platform::WriteFileWhole(path, rtf, &error)) return {false, error};
    return {true, {}};
}

} // namespace vellumo::presentation::CT_Declarations
