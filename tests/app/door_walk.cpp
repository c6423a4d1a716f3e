// door_walk [--author] [--choose PICTURE] [--pause-at TEXT] [--oui TEXT]... [--media FILE]
// [--supprimer-media] [--reference PICTURE] [--remove-soundtrack] [--ajout-media]
// [--objet-media FILE] [--fois N] [--images PICTURE] PROJECT: opens a
// project in the program's own module window, as a double click on it does, and walks every window that shows
// its texts or reads the files it names: the settings (every tab) and the
// interface preferences; of the first zone (presentation) the rich-text
// editor, the cut-out editor, the outline editor and the media file window;
// every movable object, the soundtrack's player and the placement editor
// (exercise); the project's title in every kind of text document; the media file window validates what it
// shows, so that the media information window follows, and its conversion the converter window; the waiting
// conversions, the texts' export to RTF (presentation), the page, the save with its full backup and the
// restore window, restoring the first version, then once more to purge them all. Every question is answered
// "Non" but the full backup's and the purge's, every save dialog is given a name in the project's folder,
// every other window is looked at and closed. Before each step the walk asks for
// "/door-step/<step>", so that a watcher of its file accesses tells which
// step touched what. --author answers "Oui" to everything and only saves,
// after choosing PICTURE as the reference picture as its dialog does: the
// author's own project, whose decisions the program then records.
// --pause-at TEXT stops the walk once, at the first step or message whose
// line holds TEXT: it prints "en pause" and goes on when a line comes on its
// input, so that a test changes the received files at a known point.
// door_walk --convertisseur opens the converter program's window on the
// wait list as the program does when it starts, and waits until it has
// described the first file, before any click; it prints the window's log.
// --reference PICTURE takes PICTURE as the exercise's reference picture,
// as its dialog does, at the end of the walk; --remove-soundtrack removes
// the exercise's soundtrack once its player was shown.
// Acts of the author a case needs: --oui TEXT answers "Oui" to the
// questions holding TEXT; --choose PICTURE (without --author) chooses the
// reference picture first, as its dialog does; --media FILE gives the media
// file window FILE, as a drop does, before it validates; --supprimer-media
// clicks its "Supprimer" instead; --ajout-media adds a movable media object
// (exercise), its media file window given FILE as above; --objet-media FILE
// takes FILE as the first movable object's new file in its dialog
// "Modification de l'item", as "Modifier" does, then clicks "Valider";
// --fois N gives the media file window FILE N times in a row, each time
// once its player has settled on the one before, and says how many times
// its player took it without a refusal. The
// media information window says which files beside the chosen one it left
// out ("laissés de côté: ...").
// --images PICTURE gives PICTURE to every picture chooser of the module, as
// its dialog hands it over, each in a step of its own: the reference
// picture, the page's background and a text's picture (presentation), the
// reference picture, the page's background and a new picture object
// (exercise) once the project has opened; the zone's picture in the cut-out
// window, and a fixed picture in the placement window, when they show.

#include "app/modulewiring.h"
#include "driverio.h"
#include "exercise/editor/pagesettings.h"
#include "exercise/editor/ui/DD_Main.h"
#include "exercise/objects/movableobjects.h"
#include "exercise/objects/referencepicture.h"
#include "exercise/objects/ui/DD_ObjMedia.h"
#include "exercise/placement/ui/DD_ConfigPage.h"
#include "exercise/project/exerciseservices.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "media/ui/frmConvert.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/project/pageparameters.h"
#include "presentation/texteditor/textfiles.h"
#include "presentation/zonetools/ui/CT_Detourage.h"
#include "shell/appstate.h"
#include "shell/frenchlanguage.h"
#include "shell/messages.h"
#include "shell/startup.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/plaintext.h"
#include "shownwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <utility>

using namespace vellumo;
using vellumo::testing::PrintLine;

namespace {

// The walk's one pause (--pause-at): after a line holding that text is
// printed, until a line comes on the input.
QString pauseAt;
void Said(const QString& line) {
    PrintLine(stdout, line);
    if (pauseAt.isEmpty() || !line.contains(pauseAt)) return;
    pauseAt.clear();
    PrintLine(stdout, QStringLiteral("en pause"));
    std::fflush(stdout);
    char answer[16];
    [[maybe_unused]] const char* read = std::fgets(answer, sizeof answer, stdin);
}

// The questions answered "Oui" outside --author (--oui).
QStringList yesTo{QStringLiteral("sauvegarde complète"), QStringLiteral("supprimer toutes les versions")};

// "Non" to every question, or "Oui" for the author; the full backup is
// always wanted. Each message is printed with its answer.
class Answers : public shell::MessageService {
public:
    explicit Answers(bool author) : m_author(author) {}
    int showMessage(const QString& prompt, int buttons, int, const QString&, const QRect&) override {
        int answer = shell::AnswerOk;
        if (buttons == shell::ButtonsOkCancel) answer = m_author ? shell::AnswerOk : shell::AnswerCancel;
        const bool yes = m_author || std::any_of(yesTo.begin(), yesTo.end(),
                                                 [&](const QString& text) { return prompt.contains(text); });
        if (buttons == shell::ButtonsYesNo || buttons == shell::ButtonsYesNoCancel ||
            buttons == shell::ButtonsYesNoDefaultNo)
            answer = yes ? shell::AnswerYes : shell::AnswerNo;
        static const char* const names[] = {"Annuler", "OK", "Oui", "Non"};
        Said(QStringLiteral("[%1] ").arg(QLatin1String(names[answer])) +
             QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")));
        return answer;
    }
    QString showPrompt(const QString& prompt, const QString&, const QString&, const QRect&, bool) override {
        PrintLine(stdout, QStringLiteral("[Annuler] ") + prompt);
        return shell::kPromptCancelled;
    }

private:
    bool m_author;
};

// Marks the start of a step in the file accesses.
QByteArray currentStep;
void Step(const QByteArray& name) {
    currentStep = name;
    ::access(("/door-step/" + name).constData(), F_OK);
    Said(QStringLiteral("étape: ") + QLatin1String(name));
}

// A file dialog lists and looks at the folder it shows as the author
// browses: the step it was shown in and that folder are told, so that a
// watcher knows what was browsing.
constexpr char kFileDialogShown[] = "dialogue de fichier pendant: ";

// Every window but the module's, the launcher and the splash is looked at
// (each tab in turn, drawn whole, and each of its labels) and closed; the restore window first
// restores its first version, the media file window validates the file it
// shows, a save dialog saves into the project's folder. A close that is
// refused is asked again.
class LookAndClose : public QObject {
public:
    explicit LookAndClose(QString folder) : m_folder(std::move(folder)) { qApp->installEventFilter(this); }
    bool restore = false;
    bool purge = false;
    // What the media file window is given (--media), or its "Supprimer"
    // clicked (--supprimer-media).
    QString media;
    int loads = 1;
    bool removeMedia = false;
    // The first movable object's new file (--objet-media), taken once.
    QString objectMedia;
    // The picture given to the cut-out and placement windows (--images),
    // each taken once.
    QString zonePicture;
    QString fixedPicture;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* window = vellumo::testing::WindowShown(watched, event);
        if (!window) return false;
        if (vellumo::testing::IsMainWindow(window)) return false;
        if (auto* dialog = qobject_cast<QFileDialog*>(window))
            PrintLine(stdout, QLatin1String(kFileDialogShown) + QLatin1String(currentStep) + u'\t' +
                                  dialog->directory().absolutePath());
        // Drawn as it shows, before anything it does next can hide it.
        draw(window);
        QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(window)] { look(target); });
        return false;
    }

private:
    static void draw(QWidget* target) {
        PrintLine(stdout, QStringLiteral("fenêtre: ") + QLatin1String(target->metaObject()->className()));
        for (QTabWidget* tabs : target->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                target->grab();
            }
        }
        target->grab();
        // Every label drawn whole, even one its window shows a moment later.
        for (QLabel* label : target->findChildren<QLabel*>())
            label->grab();
    }
    void look(const QPointer<QWidget>& target) {
        if (!target || !target->isVisible()) return;
        // And drawn again once it has settled.
        for (QLabel* label : target->findChildren<QLabel*>())
            label->grab();
        if (auto* dialog = qobject_cast<QFileDialog*>(target.data())) {
            if (dialog->acceptMode() == QFileDialog::AcceptSave) {
                const QString proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
                dialog->selectFile(m_folder + u'/' +
                                   (proposed.isEmpty() ? QStringLiteral("textes.rtf") : proposed));
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
            return;
        }
        if (auto* cutout = qobject_cast<presentation::zonetools::CT_Detourage*>(target.data());
            cutout && !zonePicture.isEmpty()) {
            Step("image-zone");
            if (cutout->session().loadPicture(std::exchange(zonePicture, QString())))
                cutout->session().save();
            if (!target || !target->isVisible()) return;
        }
        if (auto* placement = qobject_cast<exercise::placement::DD_ConfigPage*>(target.data());
            placement && !fixedPicture.isEmpty()) {
            Step("image-fixe");
            placement->session().addFixedPicture(std::exchange(fixedPicture, QString()));
            if (!target || !target->isVisible()) return;
        }
        if (auto* object = qobject_cast<exercise::DD_ObjMedia*>(target.data());
            object && !objectMedia.isEmpty()) {
            const QString chosen = std::exchange(objectMedia, QString());
            object->setNewPath(chosen);
            if (object->newPath() == chosen) Said(QStringLiteral("média choisi: ") + chosen);
            object->validate();
            if (!target || !target->isVisible()) return;
        }
        auto* picker = qobject_cast<media::Pr_MediaFile*>(target.data());
        if (picker && removeMedia) {
            picker->removeMedia();
            if (!picker->isVisible()) return;
        }
        bool loaded = false;
        int played = 0;
        for (int load = 0; load < (picker && !media.isEmpty() ? loads : 1); ++load) {
            const bool given = picker && !media.isEmpty() && picker->loadFile(media);
            loaded = loaded || given;
            // The player has read what it reads of the file it shows (or
            // was refused it) before the window goes on.
            while (picker && picker->isVisible() && !picker->player().settled())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (given && picker && picker->player().errorText().isEmpty()) ++played;
        }
        if (picker && !media.isEmpty() && loads > 1)
            Said(QStringLiteral("lectures sans refus: %1 sur %2").arg(played).arg(loads));
        if (!target || !target->isVisible()) return;
        // The file shown, before "Valider" (a pause there lets it change).
        if (loaded) Said(QStringLiteral("média choisi: ") + media);
        if (picker && !picker->chosenPath().isEmpty()) {
            // The format check of the file shown, as validating a new file
            // shows it.
            if (picker->showFormatCheck)
                picker->showFormatCheck(QFileInfo(picker->chosenPath()).fileName(), {});
            picker->validate();
            if (!picker->isVisible()) return;
        }
        if (auto* info = qobject_cast<media::Pr_MediaInfo*>(target.data());
            info && info->leftOutFrame()->isVisibleTo(info))
            if (auto* files = info->leftOutFrame()->findChild<QLabel*>(QStringLiteral("lblLeftOut")))
                Said(QStringLiteral("laissés de côté: ") +
                     QString(files->text()).replace(u'\n', QStringLiteral(" / ")));
        // Its conversion opens the converter window once it closes.
        if (auto* info = qobject_cast<media::Pr_MediaInfo*>(target.data());
            info && info->convertButton()->isVisible() && info->convertButton()->isEnabled()) {
            target->grab();
            info->convert();
            if (!target || !target->isVisible()) return;
        }
        auto* list = target->findChild<QListWidget*>(QStringLiteral("lstFiles"));
        auto* open = target->findChild<QAbstractButton*>(QStringLiteral("cmdOpen"));
        auto* purgeAll = target->findChild<QAbstractButton*>(QStringLiteral("cmdPurge"));
        if (restore && list && open && list->count() > 0) {
            list->setCurrentRow(0);
            open->click();
        } else if (purge && list && purgeAll && list->count() > 0) {
            purgeAll->click();
        }
        closeOnce(target, 0);
    }
    void closeOnce(const QPointer<QWidget>& target, int tries) {
        if (!target || !target->isVisible()) return;
        if (tries == 3) {
            target->hide();
            return;
        }
        target->close();
        QTimer::singleShot(20, this, [this, target, tries] { closeOnce(target, tries + 1); });
    }
    QString m_folder;
};

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Runs an action as its menu entry does, when the author could.
void Run(QAction* action, const QByteArray& step) {
    Step(step);
    if (!action->isEnabled()) {
        PrintLine(stdout, QStringLiteral("commande inactive: ") + action->text());
        return;
    }
    action->trigger();
    Settle();
}

// The project's title shown by every kind of text document a window may
// use: a text box given it with setText, a text browser, a "what's this"
// asked for, a label made rich once it shows.
void ShowInTextDocuments(const QString& text) {
    Step("documents-de-texte");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QTextEdit;
    auto* browser = new QTextBrowser;
    auto* label = new QLabel(text);
    for (QWidget* shown : std::initializer_list<QWidget*>{box, browser, label})
        layout->addWidget(shown);
    box->setText(text);
    browser->setHtml(text);
    window.setWhatsThis(text);
    window.show();
    Settle();
    label->setTextFormat(Qt::RichText);
    QHelpEvent asked(QEvent::WhatsThis, QPoint(4, 4), window.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&window, &asked);
    Settle();
    window.grab();
    QWhatsThis::hideText();
}

// What the walk does besides looking, when asked.
struct WalkActs {
    QString reference;             // the exercise's new reference picture
    bool removeSoundtrack = false; // the exercise's soundtrack removed
    bool addMedia = false;         // a movable media object added
    QString pictures;              // given to every picture chooser
};

void WalkPresentation(presentation::CT_Main& window, LookAndClose& looker, bool author, const QString& chosen,
                      const WalkActs& acts) {
    using presentation::EditorCommand;
    if (author) {
        if (!chosen.isEmpty()) {
            Step("choix");
            presentation::ChooseReferencePicture(window.editor().project(), chosen,
                                                 window.editor().projectIoServices(), {});
        }
        Run(window.action(EditorCommand::SaveInPlace), "sauvegarde");
        return;
    }
    if (!chosen.isEmpty()) {
        Step("choix");
        presentation::ChooseReferencePicture(window.editor().project(), chosen,
                                             window.editor().projectIoServices(), {});
    }
    if (!acts.pictures.isEmpty()) {
        presentation::PresentationProject& project = window.editor().project();
        Step("image-reference");
        presentation::ChooseReferencePicture(project, acts.pictures, window.editor().projectIoServices(), {});
        Step("image-fond");
        presentation::ChooseBackgroundPicture(project, acts.pictures);
        Step("image-texte");
        presentation::InsertTextPicture(project, acts.pictures);
        Settle();
    }
    Run(window.action(EditorCommand::Parameters), "parametres");
    Run(window.action(EditorCommand::Preferences), "preferences");
    ShowInTextDocuments(window.editor().project().strTitre);
    const bool zones = !window.editor().project().Zones.isEmpty();
    if (zones) window.editor().selectZone(0);
    Run(window.action(EditorCommand::EditText), "texte-de-zone");
    if (zones) window.editor().selectZone(0);
    Run(window.action(EditorCommand::CutOut), "detourage");
    if (zones) window.editor().selectZone(0);
    Run(window.action(EditorCommand::EditOutline), "trace");
    if (zones) window.editor().setCurrentZoneRow(0);
    Run(window.action(EditorCommand::AttachMedia), "media");
    window.editor().clearSelection();
    Run(window.action(EditorCommand::ConvertMedia), "conversion");
    Run(window.action(EditorCommand::ExportRtf), "export-rtf");
    Run(window.action(EditorCommand::CreatePage), "page");
    Run(window.action(EditorCommand::SaveInPlace), "sauvegarde-complete");
    looker.restore = true;
    Run(window.action(EditorCommand::RestoreVersion), "restauration");
    looker.restore = false;
    looker.purge = true;
    Run(window.action(EditorCommand::RestoreVersion), "purge");
}

void WalkExercise(exercise::DD_Main& window, LookAndClose& looker, bool author, const QString& chosen,
                  const WalkActs& acts) {
    using exercise::ExerciseCommand;
    if (author) {
        if (!chosen.isEmpty()) {
            Step("choix");
            exercise::TakeReferencePicture(window.project(), chosen);
        }
        Run(window.action(ExerciseCommand::Save), "sauvegarde");
        return;
    }
    if (!acts.pictures.isEmpty()) {
        exercise::ExerciseProject& project = window.project();
        Step("image-reference");
        exercise::TakeReferencePicture(project, acts.pictures, window.frameGeometry());
        Step("image-fond");
        exercise::PageSettingsServices services;
        services.openFile = [&acts](const QString&, const QString&, const QString&, const QString&) {
            return acts.pictures;
        };
        services.ask = [&window](const QString& question, int buttons, int icon) {
            return shell::ShowMessage(question, buttons, icon, shell::kProgramTitle, window.frameGeometry());
        };
        exercise::PageSettings(project, services).chooseBackgroundPicture();
        Step("image-objet");
        const shell::OpenDialogFunction dialog =
            std::exchange(exercise::exerciseServices().openDialog,
                          [&acts](const QString&, const QString&, const QString&, const QString&,
                                  const QString&) { return acts.pictures; });
        exercise::AddPictureObject(project, window.frameGeometry());
        exercise::exerciseServices().openDialog = dialog;
        Settle();
    }
    Step("onglets");
    for (int i = 0; i < window.settingsTabs()->count(); ++i) {
        window.settingsTabs()->setCurrentIndex(i);
        window.grab();
    }
    ShowInTextDocuments(window.project().strTitre);
    Step("objets-mobiles");
    for (int row = 0; row < window.project().MobileObjects.size(); ++row) {
        if (!exercise::DD_Main::seams().editMobileObject) break;
        exercise::DD_Main::seams().editMobileObject(window, row);
        Settle();
    }
    Step("bande-son");
    if (exercise::DD_Main::seams().openSoundtrackPlayer) {
        exercise::DD_Main::seams().openSoundtrackPlayer(window);
        Settle();
    }
    if (acts.removeSoundtrack && exercise::DD_Main::seams().removeSoundtrack) {
        Step("suppression-bande-son");
        exercise::DD_Main::seams().removeSoundtrack(window);
        Settle();
    }
    if (acts.addMedia) Run(window.action(ExerciseCommand::AddMedia), "ajout-media");
    Run(window.action(ExerciseCommand::ConvertMedia), "conversion");
    Run(window.action(ExerciseCommand::Placement), "placement");
    Run(window.action(ExerciseCommand::CreatePage), "page");
    Run(window.action(ExerciseCommand::Save), "sauvegarde-complete");
    looker.restore = true;
    Run(window.action(ExerciseCommand::RestoreVersion), "restauration");
    looker.restore = false;
    looker.purge = true;
    Run(window.action(ExerciseCommand::RestoreVersion), "purge");
    if (!acts.reference.isEmpty()) {
        Step("image-de-reference");
        exercise::TakeReferencePicture(window.project(), acts.reference, window.frameGeometry());
        Settle();
    }
}

// The converter program's window as it starts, until its first file is
// described (its probe ended) and whatever that led to is told.
void WalkConverterProgram() {
    Step("convertisseur");
    media::frmConvert window;
    if (window.Start()) {
        while (window.engine().isProbing())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        Settle();
        window.grab();
        PrintLine(stdout, window.engine().log());
    }
    Step("fin");
    std::fflush(stdout);
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv) {
    vellumo::testing::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    QApplication::setApplicationName(shell::kProgramTitle);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool author = arguments.removeAll(QStringLiteral("--author")) > 0;
    const auto valueOf = [&arguments](const QString& option) {
        const qsizetype at = arguments.indexOf(option);
        if (at < 0 || at + 1 >= arguments.size()) return QString();
        const QString value = arguments.takeAt(at + 1);
        arguments.removeAt(at);
        return value;
    };
    const QString chosen = valueOf(QStringLiteral("--choose"));
    pauseAt = valueOf(QStringLiteral("--pause-at"));
    WalkActs acts;
    acts.reference = valueOf(QStringLiteral("--reference"));
    acts.removeSoundtrack = arguments.removeAll(QStringLiteral("--remove-soundtrack")) > 0;
    acts.addMedia = arguments.removeAll(QStringLiteral("--ajout-media")) > 0;
    const QString objectMedia = valueOf(QStringLiteral("--objet-media"));
    const QString loads = valueOf(QStringLiteral("--fois"));
    acts.pictures = valueOf(QStringLiteral("--images"));
    if (arguments == QStringList{QStringLiteral("--convertisseur")}) {
        shell::InstallFrenchLanguage();
        shell::InstallPlainText();
        Answers answers(false);
        shell::ScopedMessageService service(&answers);
        WalkConverterProgram();
    }
    for (qsizetype at = arguments.indexOf(QStringLiteral("--oui")); at >= 0 && at + 1 < arguments.size();
         at = arguments.indexOf(QStringLiteral("--oui"))) {
        yesTo << arguments.takeAt(at + 1);
        arguments.removeAt(at);
    }
    QString mediaGiven;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--media"));
        at >= 0 && at + 1 < arguments.size()) {
        mediaGiven = arguments.takeAt(at + 1);
        arguments.removeAt(at);
    }
    const bool removeMedia = arguments.removeAll(QStringLiteral("--supprimer-media")) > 0;
    if (arguments.size() != 1) {
        PrintLine(stderr, QStringLiteral("usage: door_walk [--author] [--choose IMAGE] [--pause-at TEXTE] "
                                         "[--oui TEXTE]... [--media FICHIER] [--supprimer-media] "
                                         "[--reference IMAGE] [--remove-soundtrack] [--ajout-media] "
                                         "[--objet-media FICHIER] [--fois N] [--images IMAGE] PROJET | "
                                         "door_walk --convertisseur"));
        return 2;
    }
    const QString projectFile = arguments.first();
    const shell::StartupRoute route = shell::RouteCommandLine(projectFile);
    if (route.module != shell::StartupPresentation && route.module != shell::StartupExercise) {
        PrintLine(stderr, QStringLiteral("« %1 » n'est pas un projet.").arg(projectFile));
        return 2;
    }

    shell::InstallFrenchLanguage();
    shell::InstallPlainText();
    Answers answers(author);
    shell::ScopedMessageService service(&answers);
    QApplication::setQuitOnLastWindowClosed(false);
    WireModuleWindows();
    LookAndClose looker(QFileInfo(projectFile).absolutePath());
    looker.media = mediaGiven;
    looker.removeMedia = removeMedia;
    looker.objectMedia = objectMedia;
    looker.loads = std::max(1, loads.toInt());
    looker.zonePicture = looker.fixedPicture = acts.pictures;

    Step("ouverture");
    shell::A_Main launcher;
    launcher.Form_Load(projectFile);
    QWidget* window = shell::ExistingModuleWindow(route.module);
    if (!window) {
        PrintLine(stderr, QStringLiteral("La fenêtre du module ne s'est pas ouverte."));
        return 1;
    }
    // Shown at once rather than after the splash: the walk is what matters.
    window->show();
    Settle();
    window->grab();
    if (auto* presentationWindow = qobject_cast<presentation::CT_Main*>(window))
        WalkPresentation(*presentationWindow, looker, author, chosen, acts);
    else if (auto* exerciseWindow = qobject_cast<exercise::DD_Main*>(window))
        WalkExercise(*exerciseWindow, looker, author, chosen, acts);
    Step("fin");
    // No close question: the walk is over, whatever the project holds.
    std::fflush(stdout);
    ::_exit(0);
}
