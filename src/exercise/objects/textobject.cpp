#include "exercise/objects/textobject.h"

#include "shell/appstate.h"
#include "shell/messages.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellumo::exercise {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kBreak = QStringLiteral("<br />");
const QString kSeparator = QStringLiteral("$$");
const QString kEndMark = QStringLiteral(".htm");

QString WithoutSeparators(QString text) {
    // Repeated until none is left: taking one out may join the halves of
    // another ("|$$|" gives "||").
    QString before;
    while (before != text) {
        before = text;
        text.remove(QStringLiteral("||"));
        text.remove(kSeparator);
        text.remove(kEndMark, Qt::CaseInsensitive);
    }
    return text;
}

// Removes the place entries 2*index and 2*index + 1 of a comma list.
QString WithoutPair(const QString& places, int index) {
    if (places.isEmpty()) return places;
    QStringList items = places.split(u',');
    const int first = 2 * index;
    if (first < items.size()) items.removeAt(first);
    if (first < items.size()) items.removeAt(first);
    return items.join(u',');
}

} // namespace

QString BuildTextObjectSpec(const TextObjectContent& content) {
    return QString(content.text).replace(kCrLf, kBreak) + kSeparator + content.background + kSeparator +
           content.colour + kEndMark;
}

TextObjectContent ParseTextObjectSpec(const QString& spec) {
    TextObjectContent content;
    const QStringList pieces = QString(spec).remove(kEndMark).split(kSeparator);
    content.text = QString(pieces.value(0)).replace(kBreak, kCrLf);
    if (pieces.size() > 1) content.background = pieces[1];
    if (pieces.size() > 2) content.colour = pieces[2];
    return content;
}

QString CleanObjectName(const QString& name) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return WithoutSeparators(QString(name).replace(breaks, QStringLiteral(" ")));
}

QString CleanObjectText(const QString& text) {
    return WithoutSeparators(text);
}

TextObjectForm LoadTextObjectForm(const ExerciseProject& project, int index) {
    TextObjectForm form;
    if (index < 0 || index >= project.MobileObjects.size()) return form;
    const MobileObject& row = project.MobileObjects[index];
    if (row.File.isEmpty()) return form;
    form.content = ParseTextObjectSpec(row.File);
    form.name = row.Name;
    return form;
}

bool ValidateTextObject(ExerciseProject& project, int index, const TextObjectForm& form,
                        const QRect& caller) {
    const QString name = CleanObjectName(form.name);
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
    if (index < 0 || index >= project.MobileObjects.size()) return;
    project.MobileObjects.removeAt(index);
    project.PlacesX = WithoutPair(project.PlacesX, index);
    project.PlacesY = WithoutPair(project.PlacesY, index);
}

bool DeleteMovableObjectAsked(ExerciseProject& project, int index, const QRect& caller) {
    if (shell::ShowMessage(QStringLiteral("Voulez-vous supprimer cet item ?"), shell::ButtonsYesNo,
                           shell::IconQuestion, shell::kProgramTitle, caller) != shell::AnswerYes)
        return false;
    RemoveMovableObject(project, index);
    RefreshEditor(project);
    return true;
}

void RefreshEditor(ExerciseProject& project) {
    if (ExerciseEditorView* view = project.editorView()) view->refreshEditor();
}

} // namespace vellumo::exercise
