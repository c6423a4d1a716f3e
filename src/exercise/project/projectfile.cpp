// The exercise project file: its 51 lines, the dated copies and the save.

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"
#include "exercise/project/projectnumbers.h"

#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/projectsave.h"
#include "shell/scrambler.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QRegularExpression>

namespace vellumo::exercise::DD_Declarations {

namespace {

const QString kItemSeparator = QStringLiteral("||");

QString flattened(QString field) {
    // A line break inside a field would split its line and shift every line
    // after it; other control characters would make the save fail. Tabs stay.
    static const QRegularExpression controls(QStringLiteral("\r\n|[\\x{0}-\\x{8}\\x{a}-\\x{1f}]"));
    return field.replace(controls, QStringLiteral(" "));
}

// A row that holds "||" or ends with "|" would be read back as other rows:
// its bars become broken bars so that every later row keeps its place.
QString row(const QString& field) {
    QString text = flattened(field);
    if (text.contains(QLatin1String("||")) || text.endsWith(u'|')) text.replace(u'|', QChar(0xA6));
    return text + QLatin1String("||");
}

QString instructionLine(QString text) {
    // Lone CR or LF too: the editor's text boxes may hand them in.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.replace(breaks, QStringLiteral("<br>"));
}

QRect messageFrame(const ExerciseProject& p) {
    const ExerciseEditorView* view = p.editorView();
    return view ? view->editorFrame() : QRect();
}

QString joinPath(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

} // namespace

QStringList ProjectFileLines(const ExerciseProject& p) {
    QString sources, files, names, contents, xs, ys, kinds;
    for (const MobileObject& object : p.MobileObjects) {
        sources += row(object.Source);
        files += row(object.File);
        names += row(object.Name);
    }
    for (const FixedObject& object : p.FixedObjects) {
        contents += row(object.Content);
        xs += PlainDecimal(object.X) + kItemSeparator;
        ys += PlainDecimal(object.Y) + kItemSeparator;
        kinds += row(object.Kind);
    }

    QStringList f; // lines 4 to 50
    f << p.OrigImageFile + u',' + QString::number(p.PageWidth) << p.OrigBackgroundImage << p.strFolderName
      << p.PageWeb << p.strTitre << instructionLine(p.strConsigne) << p.strAffiche << p.ImageFile
      << p.ValLargeur << p.ValHauteur << p.strBackgroundImage << p.PictureFond << p.TextSize << p.TextColor
      << p.FonTexte << p.TextBold << p.TextItalic << p.TextUnderlined << p.ScriptPlacement << p.TitelSize
      << p.TitelColor << p.TitelBold << p.TitelItalic << p.TitelUnderline << p.PictureTable << p.Transparence;
    for (qsizetype i = 0; i < f.size(); ++i)
        f[i] = flattened(f[i]);
    f << sources << files << flattened(p.ImgAlt) << flattened(p.ImgTransparent) << names;
    QStringList rest;
    rest << p.Bouton << p.DocumentBouton << p.DocumentOrigBouton << p.TexteBouton << p.PlacesX << p.PlacesY
         << p.Verif + u',' + p.Langue << p.AudioFileOrig << p.AudioFile << p.Placement
         << QString::number(p.FixedWidth) << QString::number(p.FixedHeight);
    for (const QString& field : rest)
        f << flattened(field);
    f << contents << xs << ys << kinds;
    return shell::EnvelopeLines(shell::kExerciseModuleLine, f);
}

QString ProjectFileText(const ExerciseProject& project) {
    return ProjectFileLines(project).join(QStringLiteral("\r\n"));
}

QString ProjectFileFilter() {
    return QStringLiteral("Fichiers ") + shell::kProgramTitle + QStringLiteral(" (*.vpd)|*.vpd") +
           QStringLiteral("|Fichiers texte (*.txt)|*.txt|Tous (*.*)|*.*");
}

QString ProjectDialogTitle() {
    return shell::TitleWithMajor() + QStringLiteral(" - Nom du fichier de paramètres pour ce projet");
}

QString NoProjectMessage() {
    return QStringLiteral("Aucun projet en cours !");
}

void RecordProjectFile(ExerciseProject& p, const QString& path) {
    shell::AppState& state = shell::appState();
    p.ProjectPath = shell::GetParentFolder(path);
    p.ProjectName = shell::GetFileName(path);
    p.OwnFile = path;
    state.LastProjectFolder = p.ProjectPath;
    state.LastProjectFile = p.ProjectName;
    const QString module = QStringLiteral("Module2");
    shell::WriteIni(module, QStringLiteral("FolderName"), p.strFolderName);
    shell::WriteIni(module, QStringLiteral("ProjectPath"), p.ProjectPath);
    shell::WriteIni(module, QStringLiteral("ProjectName"), p.ProjectName);
}

bool SaveAsksForName(const ExerciseProject& p, int mode) {
    return mode == 0 || p.OwnFile.isEmpty();
}

bool INT_SaveProject(ExerciseProject& p, int mode) {
    shell::AppState& state = shell::appState();
    const ExerciseServices& services = exerciseServices();
    p.strConsigne.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));

    const QString pageName = shell::GetFileName(p.PageWeb);
    if (pageName.isEmpty() || pageName == QLatin1String(".htm")) {
        shell::ShowMessage(NoProjectMessage(), shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                           messageFrame(p));
        return false;
    }

    const QString defaultName =
        !p.ProjectName.isEmpty() ? p.ProjectName : p.PageWeb.section(u'.', 0, 0) + QStringLiteral(".vpd");
    // The project's own file, or for a project never saved its own name in
    // its own working folder: never the file of the last project, which a
    // new project would otherwise replace.
    const shell::ProjectFileProposal proposal = shell::ProposeProjectFile(
        p.OwnFile, p.strFolderName, p.ProjectPath, shell::DocumentsFolder(), defaultName, kExerciseExtension);
    state.DialogStartFolder = proposal.startFolder;

    // Without a dialog only over the project's own file.
    QString target;
    if (!SaveAsksForName(p, mode)) {
        target = p.OwnFile;
    } else {
        target = shell::ChooseProjectFile(services.saveDialog, proposal.startFolder, kExerciseExtension,
                                          ProjectFileFilter(), ProjectDialogTitle(), proposal.path,
                                          QStringLiteral(" [DD_Declarations_INT_SaveProject]"), p.OwnFile,
                                          messageFrame(p));
    }
    if (target.isEmpty() || target == QLatin1String("0")) return false;

    // The file about to be replaced is kept under its dated name. The
    // project's own file is read and written in the folders its gate holds
    // since the opening.
    const bool ownFile = shell::SavesOwnFile(p.FileGate, target, p.OwnFile);
    const QString problem =
        shell::KeepReplacedVersion(p.FileGate, target, p.OwnFile, p.strFolderName, services.clock());
    // Without its older version kept the project is not saved.
    if (!problem.isEmpty()) {
        shell::ShowMessage(problem, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                           messageFrame(p));
        return false;
    }

    // A new project's decisions are recorded with its file.
    const shell::FileWriteResult written =
        shell::SaveProjectFile(p.FileGate, target, ProjectFileText(p), ownFile);
    if (!written.ok) {
        shell::ShowMessage(written.error, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                           messageFrame(p));
        return false;
    }

    RecordProjectFile(p, target);
    // The copies the author's choices made since the opening are the
    // sources' copies for the next opening's refresh.
    RememberWorkCopies(p);
    if (ExerciseEditorView* view = p.editorView())
        view->setEditorCaption(shell::TitleWithMajor() + QStringLiteral("  - ") + target);
    state.ProjectSnapshotName = p.ProjectName + u'~';
    const QString snapshot = joinPath(shell::GetTempFolder(), state.ProjectSnapshotName);
    if (!ownFile) {
        shell::CopyFileOver(target, snapshot);
    } else if (const std::unique_ptr<QFile> saved =
                   p.FileGate.heldProjectFolder().openFile(shell::GetFileName(target))) {
        platform::CopyOpenFileWhole(*saved, snapshot);
    }
    return true;
}

} // namespace vellumo::exercise::DD_Declarations
