#include "exercise/editor/pagesettings.h"

#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"
#include "shell/appstate.h"
#include "shell/chosenpicture.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QDir>
#include <QFileInfo>

namespace vellumo::exercise {

namespace {

struct FlagRow {
    QString ExerciseProject::*field;
    const char16_t* on;
    const char16_t* off;
    bool refresh;
};

FlagRow RowOf(PageFlag flag) {
    using P = ExerciseProject;
    switch (flag) {
    case PageFlag::HelpButton:
        return {&P::Bouton, u"Vrai", u"Faux", true};
    case PageFlag::TransparentFrame:
        return {&P::Transparence, u"Vrai", u"Faux", true};
    case PageFlag::CheckButton:
        return {&P::Verif, u"Vrai", u"Faux", false};
    case PageFlag::Tooltips:
        return {&P::ImgAlt, u"vrai", u"faux", true};
    case PageFlag::TransparentMoving:
        return {&P::ImgTransparent, u"vrai", u"faux", true};
    case PageFlag::TextBold:
        return {&P::TextBold, u"font-weight:bold;", u"", true};
    case PageFlag::TextItalic:
        return {&P::TextItalic, u"font-style:italic;", u"", true};
    case PageFlag::TextUnderlined:
        return {&P::TextUnderlined, u"text-decoration:underline;", u"", true};
    case PageFlag::TitleBold:
        return {&P::TitelBold, u"bold", u"", true};
    case PageFlag::TitleItalic:
        return {&P::TitelItalic, u"italic", u"", true};
    case PageFlag::TitleUnderline:
        return {&P::TitelUnderline, u"underlined", u"", true};
    }
    return {&P::Bouton, u"Vrai", u"Faux", true};
}

QString Joined(const QString& folder, const QString& name) {
    return folder + u'/' + name;
}

// The file a chosen path names, safe to join to a folder, in a form the
// project file can hold.
QString CopyName(const QString& path) {
    return shell::StorableFileName(shell::BareFileName(shell::GetFileName(path)));
}

} // namespace

QString StoredFlagWord(PageFlag flag, bool ticked) {
    const FlagRow row = RowOf(flag);
    return QString::fromUtf16(ticked ? row.on : row.off);
}

bool SetPageFlag(ExerciseProject& project, PageFlag flag, bool ticked) {
    const FlagRow row = RowOf(flag);
    project.*row.field = StoredFlagWord(flag, ticked);
    return row.refresh;
}

FixedSizeShown StoredFixedSize(const ExerciseProject& project) {
    FixedSizeShown shown;
    shown.enabled = project.FixedWidth != 0 || project.FixedHeight != 0;
    if (project.FixedWidth != 0)
        shown.widthText = QString::number(project.FixedWidth);
    else if (project.FixedHeight != 0)
        shown.heightText = QString::number(project.FixedHeight);
    return shown;
}

FixedSizeShown TickFixedSize(ExerciseProject& project, bool ticked) {
    FixedSizeShown shown;
    shown.enabled = ticked;
    project.FixedWidth = ticked ? 120 : 0;
    project.FixedHeight = 0;
    if (ticked) shown.widthText = QStringLiteral("120");
    return shown;
}

FixedSizeShown ChooseFixedWidth(ExerciseProject& project, int width) {
    project.FixedWidth = width;
    project.FixedHeight = 0;
    return {true, QString::number(width), QStringLiteral("-")};
}

FixedSizeShown ChooseFixedHeight(ExerciseProject& project, int height) {
    project.FixedWidth = 0;
    project.FixedHeight = height;
    return {true, QStringLiteral("-"), QString::number(height)};
}

QStringList NumberList::items() const {
    QStringList numbers;
    for (int n = first; n <= last; n += step)
        numbers << QString::number(n);
    return numbers;
}

namespace {

// The item of the list that a text names, blanks around it allowed; nothing
// for any other text ("abc", "0", "725"). Only the item's own text: "0800"
// or "+800" are not what the list shows.
std::optional<int> ListItemNumber(const QString& text, const NumberList& list) {
    const QString trimmed = text.trimmed();
    if (!list.items().contains(trimmed)) return std::nullopt;
    return trimmed.toInt();
}

} // namespace

void ChooseListNumber(ExerciseProject& project, NumberBox box, const QString& text,
                      const std::function<int(const QString&, int, int)>& ask) {
    const bool page = box == NumberBox::PageWidth;
    const NumberList& list = page ? kPageWidthList : kFixedSizeList;
    const std::optional<int> chosen = ListItemNumber(text, list);
    if (!chosen) {
        const QString what = page                           ? QStringLiteral("une largeur de page")
                             : box == NumberBox::FixedWidth ? QStringLiteral("une largeur d'image")
                                                            : QStringLiteral("une hauteur d'image");
        const QString message = u'"' + text.trimmed() + QStringLiteral("\" n'est pas ") + what +
                                QStringLiteral(" de la liste.\r\nChoisissez une valeur de %1 à %2 pixels "
                                               "dans la liste\u00A0; la valeur enregistrée est conservée.")
                                    .arg(list.first)
                                    .arg(list.last);
        if (ask) ask(message, shell::ButtonsOk, shell::IconExclamation);
        return;
    }
    if (page)
        project.PageWidth = *chosen;
    else if (box == NumberBox::FixedWidth)
        ChooseFixedWidth(project, *chosen);
    else
        ChooseFixedHeight(project, *chosen);
}

QString StoredNumberText(const ExerciseProject& project, NumberBox box) {
    if (box == NumberBox::PageWidth) return QString::number(project.PageWidth);
    const FixedSizeShown shown = StoredFixedSize(project);
    return box == NumberBox::FixedWidth ? shown.widthText : shown.heightText;
}

QString SetExercisePageName(ExerciseProject& project, const QString& typed) {
    if (project.strFolderName.isEmpty()) return {};
    // Only a name: what is typed never moves the page out of the folder.
    QString base = shell::GetFileName(typed);
    const qsizetype dot = base.indexOf(u'.');
    if (dot >= 0) base.truncate(dot);
    if (QString error = shell::UnstorableNameError(QStringLiteral("Le nom de la page Web"), base);
        !error.isEmpty())
        return error;
    project.PageWeb = shell::PathInFolder(project.strFolderName, base + QStringLiteral(".htm"));
    return {};
}

QString& ColourField(ExerciseProject& project, PageColour colour) {
    switch (colour) {
    case PageColour::Page:
        return project.PictureFond;
    case PageColour::Frame:
        return project.PictureTable;
    case PageColour::Text:
        return project.TextColor;
    case PageColour::TextBackground:
        return project.FonTexte;
    case PageColour::Title:
        return project.TitelColor;
    }
    return project.PictureFond;
}

PageSettings::PageSettings(ExerciseProject& project, PageSettingsServices services)
    : m_project(project), m_services(std::move(services)) {}

bool PageSettings::chooseWorkingFolder() {
    const QString old = m_project.strFolderName;
    QString chosen =
        m_services.chooseFolder(QStringLiteral("Dans quel dossier voulez-vous créer votre page Web?"));
    // A cancelled choice keeps the folder the project has.
    if (chosen.isEmpty()) return false;
    while (chosen.size() > 1 && (chosen.endsWith(u'/') || chosen.endsWith(u'\\')))
        chosen.chop(1);
    // The project file stores the folder: every letter of it must survive.
    if (const QString error = shell::UnstorableNameError(QStringLiteral("Le dossier de travail"), chosen);
        !error.isEmpty()) {
        m_services.ask(error, shell::ButtonsOk, shell::IconExclamation);
        return false;
    }
    const bool moved = !old.isEmpty() && old != chosen;
    if (moved) {
        // A move that could not carry every file over is told (by the copy)
        // and leaves the project in its old folder, and the new folder
        // without the empty sub-folders the move itself made there.
        QStringList made;
        for (const char* sub : {"img", "media", "bak"}) {
            const QFileInfo info(Joined(chosen, QString::fromLatin1(sub)));
            if (!info.exists() && !info.isSymLink()) made << info.fileName();
        }
        if (!CopyProjectFiles(m_project, old, chosen).isEmpty()) {
            QDir folder(chosen);
            for (const QString& sub : std::as_const(made))
                folder.rmdir(sub);
            return false;
        }
    }
    m_project.strFolderName = chosen;
    m_project.FileGate.confirmWorkFolder(chosen);
    DD_Declarations::CreateProjectFolders(m_project);
    if (m_project.ProjectPath.isEmpty() || moved) m_project.ProjectPath = chosen;
    if (m_project.ProjectName.isEmpty()) m_project.ProjectName = shell::GetFileName(chosen);
    if (moved) {
        shell::AppState& state = shell::appState();
        state.LastProjectFolder = chosen;
        state.LastProjectFile = m_project.ProjectName;
    }
    return true;
}

bool PageSettings::chooseBackgroundPicture() {
    const QString path = m_services.openFile(
        m_services.startFolder, QStringLiteral("jpg"),
        QStringLiteral("Fichiers jpeg (*.jpg)|*.jpg|Fichiers gif (*.gif)|*.gif|Tous (*.*)|*.*"),
        QStringLiteral("Sélectionnez une image pour l'arrière-plan de votre page Web (facultatif)"));
    if (path.isEmpty() || path == u"0") return false;
    // The picture alone is judged here, held as chosen, asked about and
    // checked: the working folder's img is judged as it is held, when the
    // copy is written.
    QString problem;
    const shell::HeldChoice chosen = shell::TakeChosenPicture(&m_project.FileGate, path, {}, &problem);
    if (!chosen.mayRead()) {
        if (!problem.isEmpty()) m_services.ask(problem, shell::ButtonsOk, shell::IconCritical);
        return false;
    }
    const QString wanted = CopyName(path);
    if (wanted.isEmpty()) return false;
    QString name = wanted;
    // Nothing is copied outside a working folder.
    if (!m_project.strFolderName.isEmpty()) {
        shell::HeldFolder img;
        name = copyNameFor(chosen, QStringLiteral("img"), wanted, &m_project.strBackgroundImage, &img);
        if (name.isEmpty()) return false;
        QString error;
        if (!chosen.copyTo(img, name, &error)) {
            m_services.ask(error, shell::ButtonsOk, shell::IconExclamation);
            return false;
        }
        tellInUseName(wanted, name);
    }
    if (const QString renamed = shell::RenamedCopyText(path, wanted); !renamed.isEmpty())
        m_services.ask(renamed, shell::ButtonsOk, shell::IconInformation);
    m_project.FileGate.choose(chosen);
    m_project.OrigBackgroundImage =
        shell::ChosenFileSource(chosen, Joined(Joined(m_project.strFolderName, QStringLiteral("img")), name));
    m_project.strBackgroundImage = name;
    return true;
}

QString PageSettings::copyNameFor(const shell::HeldChoice& chosen, const QString& sub, const QString& wanted,
                                  const QString* field, shell::HeldFolder* held) {
    // Nothing is written in a working folder that is not the project's own.
    QString refusal = m_project.FileGate.workFolderWriteRefusal(m_project.strFolderName,
                                                                shell::WorkFolderWrite::ChosenFile);
    // Looked into and written in the folder as the gate holds it, never
    // through a link.
    if (refusal.isEmpty())
        *held = sub.isEmpty() ? m_project.FileGate.heldWorkFolder(m_project.strFolderName)
                              : HeldWorkSubfolder(m_project, sub, &refusal);
    if (!held->valid()) {
        if (refusal.isEmpty()) refusal = shell::NotARealFolderText(m_project.strFolderName);
        m_services.ask(refusal, shell::ButtonsOk, shell::IconExclamation);
        return {};
    }
    if (!held->has(wanted)) return wanted;
    // A link is written where it leads, which its name does not tell.
    if (!held->hasFile(wanted)) {
        m_services.ask(shell::LinkedCopyTargetText(wanted), shell::ButtonsOk, shell::IconExclamation);
        return {};
    }
    // The same file again, or its own copy: nothing of the author's is lost.
    if (shell::HoldsSameContent(*held, wanted, chosen)) return wanted;
    // A file another part of the project shows (a movable object's picture)
    // is never given the chosen file's content: the choice takes a name of
    // its own beside it.
    const QStringList inUse = DD_Declarations::WorkFolderNamesInUse(m_project, sub, field);
    if (inUse.contains(wanted, Qt::CaseInsensitive)) return shell::FreeNameBesideUsed(*held, wanted, inUse);
    return m_services.ask(shell::ReplaceInFolderQuestion(QStringLiteral("Le dossier de travail"), wanted),
                          shell::ButtonsYesNo, shell::IconQuestion) == shell::AnswerYes
               ? wanted
               : QString();
}

void PageSettings::tellInUseName(const QString& wanted, const QString& name) {
    if (name == wanted) return;
    m_services.ask(shell::InUseCopyNameText(QStringLiteral("Le dossier de travail"), wanted, name),
                   shell::ButtonsOk, shell::IconInformation);
}

bool PageSettings::removeBackgroundPicture() {
    if (m_services.ask(QStringLiteral("Souhaitez-vous supprimer l'image d'arrière-plan ?"),
                       shell::ButtonsYesNo, shell::IconInformation) != shell::AnswerYes)
        return false;
    m_project.OrigBackgroundImage.clear();
    m_project.strBackgroundImage.clear();
    return false;
}

bool PageSettings::chooseBackgroundColour() {
    const std::optional<QString> colour = m_services.pickColour(m_project.PictureFond);
    if (!colour) return false;
    m_project.OrigBackgroundImage.clear();
    m_project.strBackgroundImage.clear();
    m_project.PictureFond = *colour;
    return true;
}

bool PageSettings::chooseColour(PageColour which) {
    QString& field = ColourField(m_project, which);
    const std::optional<QString> colour = m_services.pickColour(field);
    if (!colour) return false;
    field = *colour;
    return true;
}

bool PageSettings::chooseHelpDocument() {
    const QString path = m_services.openFile(
        m_services.startFolder, QStringLiteral("htm"),
        QStringLiteral("Fichiers htm (*.htm)|*.htm|Fichiers html (*.html)|*.html|Fichiers Word ou Wordpad "
                       "(*.doc)|*.doc|Fichiers texte (*.txt)|*.txt|Tous (*.*)|*.*"),
        QStringLiteral("Sélectionnez un fichier d'aide ou un document de référence..."));
    if (path.isEmpty() || path == u"0") return false;
    const QString wanted = CopyName(path);
    if (wanted.isEmpty()) return false;
    // Held as chosen and asked about, as every choice is: its copy reads
    // the file held, never the name again.
    shell::HeldChoice chosen = shell::HeldChoice::Take(path, &m_project.FileGate);
    if (!chosen.held()) {
        m_services.ask(chosen.refusal(), shell::ButtonsOk, shell::IconExclamation);
        return false;
    }
    if (!shell::AskAboutChoice(chosen, {}, false)) return false;
    QString name = wanted;
    shell::HeldFolder work;
    if (!m_project.strFolderName.isEmpty()) {
        name = copyNameFor(chosen, QString(), wanted, &m_project.DocumentOrigBouton, &work);
        if (name.isEmpty()) return false;
    }
    m_project.FileGate.choose(chosen);
    m_project.DocumentBouton = shell::ChosenFileSource(chosen, Joined(m_project.strFolderName, name));
    m_project.DocumentOrigBouton = name;
    if (work.valid()) {
        // The copy is the author's choice as much as its source: it is the
        // project's own wherever the working folder lies.
        if (chosen.copyTo(work, name)) m_project.FileGate.choose(Joined(m_project.strFolderName, name));
        tellInUseName(wanted, name);
    }
    if (const QString renamed = shell::RenamedCopyText(path, wanted); !renamed.isEmpty())
        m_services.ask(renamed, shell::ButtonsOk, shell::IconInformation);
    return true;
}

} // namespace vellumo::exercise
