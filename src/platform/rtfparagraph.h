#pragma once
// Paragraph helpers shared by the RTF reader and the rich-text box: the two
// paragraph properties RTF texts carry here (alignment and bullets), set the
// same way wherever a paragraph gets them.

#include <Qt>

class QTextCursor;
class QTextDocument;

namespace vellumo::platform {

// Gives the cursor's paragraph the alignment and the bullet state. A bulleted
// paragraph joins the list of the paragraph before it when that one has
// bullets, so consecutive items stay one list.
void SetParagraph(QTextCursor& cursor, Qt::Alignment alignment, bool bullet);

// Inserts the whole source document at the cursor (replacing its selection).
// Each paragraph end that comes from the source brings the source's paragraph
// format; when `closed`, the source's last paragraph ends there too, and the
// text after the cursor keeps its own paragraph format.
void InsertParagraphs(QTextCursor& cursor, const QTextDocument& source, bool closed);

// 0 left, 1 right, 2 centre, 3 justified: the codes of a rich-text box.
int AlignmentCode(Qt::Alignment alignment);

} // namespace vellumo::platform
