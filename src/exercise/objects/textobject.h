#pragma once
// A movable text object: its content is one text, "text$$background$$
// colour.htm", held in both file columns of its row; the name column holds
// the object's name. The ".htm" end mark gives the row the kind every reader
// tells text objects by.

#include "exercise/project/exerciseproject.h"

#include <QRect>
#include <QString>

namespace vellumo::exercise {

inline const QString kTextBackgroundDefault = QStringLiteral("FFEEBB");
inline const QString kTextColourDefault = QStringLiteral("800000");

struct TextObjectContent {
    QString text; // line breaks CR LF
    QString background = kTextBackgroundDefault;
    QString colour = kTextColourDefault;

    bool operator==(const TextObjectContent&) const = default;
};

// Line breaks become "<br />"; a text ending with "$" gets a space after it.
QString BuildTextObjectSpec(const TextObjectContent& content);
// The end mark ".htm" removed, the rest cut at "$$": text ("<br />" back to
// CR LF), background, colour; a missing piece keeps its default.
TextObjectContent ParseTextObjectSpec(const QString& spec);

// What a name or a text of an object may hold in the project file: the row
// separator "||" is taken out of both, the piece separator "$$" out of a
// text, and in a name (kept on one line) every line break becomes a space.
QString CleanObjectName(const QString& name);
QString CleanObjectText(const QString& text);
// Told when Valider had to take separators out of what was typed.
QString SeparatorsRemovedMessage();

// The text-object dialog's fields for row index (-1: a new object, empty
// boxes and the default colours).
struct TextObjectForm {
    QString name;
    TextObjectContent content;
};
TextObjectForm LoadTextObjectForm(const ExerciseProject& project, int index);

// Valider: the name first, then the text must be present (after cleaning),
// else its message and false (the dialog stays). When cleaning took
// separators out, the author is told, form gets the cleaned texts for the
// dialog to show and nothing is stored (false). Otherwise appends a new row
// for -1 or replaces row index, and refreshes the window.
bool ValidateTextObject(ExerciseProject& project, int index, TextObjectForm& form, const QRect& caller = {});

// Supprimer of either object dialog: asks; on "Oui" removes row index (none
// for -1) with its place pair, refreshes, and returns true (the dialog
// closes). Files stay.
bool DeleteMovableObjectAsked(ExerciseProject& project, int index, const QRect& caller = {});

// Removes row index and the place pair the row owns (entries 2*index and
// 2*index + 1 of both place lists), so that every later object keeps its
// own place.
void RemoveMovableObject(ExerciseProject& project, int index);

// Rewrites the window from the project when one shows it.
void RefreshEditor(ExerciseProject& project);

} // namespace vellumo::exercise
