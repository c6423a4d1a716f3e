// The exercise project file: its 51 lines, the dated copies and the save.

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/projectnumbers.h"

#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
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
    state.LastProjectFolder = p.ProjectPath;
    state.LastProjectFile = p.ProjectName;
    const QString module = QStringLiteral("Module2");
    shell::WriteIni(module, QStringLiteral("FolderName"), p.strFolderName);
    shell::WriteIni(module, QStringLiteral("ProjectPath"), p.ProjectPath);
    shell::WriteIni(module, QStringLiteral("ProjectName"), p.ProjectName);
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
    QString proposed;
    if (!state.LastProjectFolder.isEmpty() && state.LastProjectFile.endsWith(QLatin1String("vpd"))) {
        state.DialogStartFolder = state.LastProjectFolder;
        proposed = joinPath(state.LastProjectFolder, state.LastProjectFile);
    } else {
        state.DialogStartFolder = !p.ProjectPath.isEmpty()     ? p.ProjectPath
                                  : !p.strFolderName.isEmpty() ? p.strFolderName
                                                               : shell::DocumentsFolder();
        proposed = joinPath(state.DialogStartFolder, shell::GetFileName(defaultName));
    }

    // Without a dialog only over the project's own file: the last file of
    // either module or a working folder's name is never written unasked.
    const QString ownExtension = shell::GetFileExtension(p.ProjectName);
    const bool ownFile = !p.ProjectPath.isEmpty() && !p.ProjectName.isEmpty() &&
                         (ownExtension == QLatin1String("vpd") || ownExtension == QLatin1String("vkd"));
    QString target;
    if (mode != 0 && ownFile) {
        target = joinPath(p.ProjectPath, p.ProjectName);
    } else {
        target = services.saveDialog(state.DialogStartFolder, kExerciseExtension, ProjectFileFilter(),
                                     ProjectDialogTitle(), proposed,
                                     QStringLiteral(" [DD_Declarations_INT_SaveProject]"));
    }
    if (target.isEmpty() || target == QLatin1String("0")) return false;

    // The file about to be replaced is kept under its dated name; a dated
    // copy already there (two saves in one second) is the older version and
    // stays.
    if (shell::FileExists(target) && !p.strFolderName.isEmpty()) {
        const QString bak = joinPath(p.strFolderName, QStringLiteral("bak"));
        const QString dated =
            joinPath(bak, shell::BackupVersionName(shell::GetFileName(target), services.clock()));
        if (QDir(bak).exists() && !QFileInfo::exists(dated)) shell::CopyFileOver(target, dated);
    }

    const shell::FileWriteResult written = shell::WriteScrambledFile(target, ProjectFileText(p));
    if (!written.ok) {
        shell::ShowMessage(written.error, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                           messageFrame(p));
        return false;
    }

    RecordProjectFile(p, target);
    if (ExerciseEditorView* view = p.editorView())
        view->setEditorCaption(shell::TitleWithMajor() + QStringLiteral("  - ") + target);
    state.ProjectSnapshotName = p.ProjectName + u'~';
    shell::CopyFileOver(target, joinPath(shell::GetTempFolder(), state.ProjectSnapshotName));
    return true;
}

} // namespace vellumo::exercise::DD_Declarations
