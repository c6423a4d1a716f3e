/*
 * Packs a movable text object into the one string its project row stores, unpacks it again, and
 * adds, replaces or removes rows. ValidateTextObject cleans what was typed before
 * BuildTextObjectSpec joins it with "$$", because a separator left in the text would be read back
 * as a cut; LoadTextObjectForm goes the other way through ParseTextObjectSpec. Rows and the comma
 * lists of places are matched by index, so a removal has to touch both. The two functions a dialog
 * calls to store or delete return true when it may close.
 */
#include "exercise/objects/textobject.h"

#include "exercise/project/exercisetree.h"

#include "shell/appstate.h"
#include "shell/messages.h"

#include <QStringList>

namespace vellumo::exercise {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kBreak = QStringLiteral("<br />");
const QString kSeparator = QStringLiteral("$$");
const QString kEndMark = QStringLiteral(".htm");

// Takes out what a row of the project file cannot hold: its row separator
// "||" and, in a text object's text, the piece separator "$$". Repeated
// until none is left: taking one out may join the halves of another
// ("|$$|" gives "||").
QString WithoutSeparators(QString text, bool pieces) {
    // Starts empty, so an empty text skips the loop. Each pass that changes the text shortens it,
    // so the loop ends: "a|$$|b" with pieces becomes "a||b", then "ab", and a third pass finds
    // nothing to take out.
    QString before;
    while (before != text) {
        before = text;
        text.remove(QStringLiteral("||"));
        if (pieces) text.remove(kSeparator);
    }
    return text;
}

// Removes the place entries 2*index and 2*index + 1 of a comma list.
QString WithoutPair(const QString& places, int index) {
    if (places.isEmpty()) return places;
    QStringList items = places.split(u',');
    const int first = 2 * index;
    // The same position is removed twice because the list closes up after the first removal: index
    // 1 of "10,20,30,40" takes out 30, then 40, and leaves "10,20". The size tests let a list that
    // is too short lose just what it has.
    if (first < items.size()) items.removeAt(first);
    if (first < items.size()) items.removeAt(first);
    return items.join(u',');
}

} // namespace

QString BuildTextObjectSpec(const TextObjectContent& content) {
    // Works on a copy and turns only CR LF into a break, so the caller has to hand over line ends
    // in that form; a lone LF would stay in the row as it is.
    QString text = QString(content.text).replace(kCrLf, kBreak);
    // A last "$" would join the separator after it ("5$" + "$$" reads as
    // "5" + "$$" + "$..."); a space after it shows the same on the page.
    if (text.endsWith(u'$')) text += u' ';
    // "Hi" with the default colours gives "Hi$$FFEEBB$$800000.htm".
    return text + kSeparator + content.background + kSeparator + content.colour + kEndMark;
}

TextObjectContent ParseTextObjectSpec(const QString& spec) {
    TextObjectContent content;
    const QStringList pieces = TextSpecBody(spec).split(kSeparator);
    content.text = QString(pieces.value(0)).replace(kBreak, kCrLf);
    // The default gives way as soon as the piece exists, even when it is empty: the split keeps
    // empty pieces, so "Hi$$$$800000" gives an empty background, not FFEEBB.
    if (pieces.size() > 1) content.background = pieces[1];
    if (pieces.size() > 2) content.colour = pieces[2];
    return content;
}

QString CleanObjectName(const QString& name) {
    // The line breaks go first, so a "|" on either side of one ends up as "| |", which is no
    // separator. "$$" may stay in a name, which has a column of its own and is not cut into
    // pieces.
    return WithoutSeparators(OnOneLine(name), false);
}

QString CleanObjectText(const QString& text) {
    return WithoutSeparators(text, true);
}

QString SeparatorsRemovedMessage() {
    return QStringLiteral("Le nom ou le texte de cet objet contenait \"||\" ou \"$$\", que le fichier du "
                          "projet ne peut pas conserver\u00A0: ils ont été retirés.\r\n\r\n"
                          "Vérifiez le texte, puis cliquez à nouveau sur \"Valider\".");
}

TextObjectForm LoadTextObjectForm(const ExerciseProject& project, int index) {
    TextObjectForm form;
    if (index < 0 || index >= project.MobileObjects.size()) return form;
    const MobileObject& row = project.MobileObjects[index];
    // A row without a file text is shown like a new object: its name is left out too.
    if (row.File.isEmpty()) return form;
    form.content = ParseTextObjectSpec(row.File);
    form.name = row.Name;
    return form;
}

bool ValidateTextObject(ExerciseProject& project, int index, TextObjectForm& form, const QRect& caller) {
    const QString name = CleanObjectName(form.name);
    // A copy, so that form keeps what was typed if a missing name or text ends the call here.
    TextObjectContent content = form.content;
    content.text = CleanObjectText(content.text);
    QString problem;
    if (name.isEmpty())
        problem = QStringLiteral("Vous n'avez pas saisi le nom de cet objet");
    else if (content.text.isEmpty())
        problem = QStringLiteral("Vous n'avez pas saisi le texte de cet objet");
    if (!problem.isEmpty()) {
        shell::ShowMessage(problem, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle, caller);
        return false;
    }
    // The author sees the text that will be kept before it is kept.
    if (name != OnOneLine(form.name) || content.text != form.content.text) {
        shell::ShowMessage(SeparatorsRemovedMessage(), shell::ButtonsOk, shell::IconInformation,
                           shell::kProgramTitle, caller);
        // With the cleaned texts in form, the next Valider finds nothing more to take out and goes
        // on to store them.
        form.name = name;
        form.content = content;
        return false;
    }
    const QString spec = BuildTextObjectSpec(content);
    const MobileObject row{spec, spec, name};
    if (index < 0)
        project.MobileObjects.append(row);
    else if (index < project.MobileObjects.size())
        project.MobileObjects[index] = row;
    RefreshEditor(project);
    return true;
}

void RemoveMovableObject(ExerciseProject& project, int index) {
    // Also keeps -1 away from WithoutPair, where it would give the position -2.
    if (index < 0 || index >= project.MobileObjects.size()) return;
    project.MobileObjects.removeAt(index);
    project.PlacesX = WithoutPair(project.PlacesX, index);
    project.PlacesY = WithoutPair(project.PlacesY, index);
}

bool DeleteMovableObjectAsked(ExerciseProject& project, int index, const QRect& caller) {
    if (shell::ShowMessage(QStringLiteral("Voulez-vous supprimer cet item ?"), shell::ButtonsYesNo,
                           shell::IconQuestion, shell::kProgramTitle, caller) != shell::AnswerYes)
        return false;
    // For -1 this removes nothing, yet the caller still gets true and closes its dialog.
    RemoveMovableObject(project, index);
    RefreshEditor(project);
    return true;
}

void RefreshEditor(ExerciseProject& project) {
    if (ExerciseEditorView* view = project.editorView()) view->refreshEditor();
}

} // namespace vellumo::exercise
