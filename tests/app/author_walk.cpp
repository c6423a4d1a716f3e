// author_walk new | open PROJECT | restore PROJECT | exercise: the author's
// own presentation (or exercise) made and worked through the program's real
// windows, as she does it, on a real display. The file dialogs are left to the one who runs
// the walk: each prints "dialogue <window id> dossier|ouvrir|enregistrer
// <title>" and waits for a path typed into it.
//   new      from the launcher: the page parameters (the working folder and
//            the reference picture chosen with their dialogs, a title), a
//            zone traced by clicks, named, given a text and cut out, a sound
//            chosen with the media window's dialog and queued for conversion
//            (while a converter works), a second zone the same way with a
//            video, the project saved with a full backup.
//   open     PROJECT from the command line: the page, a save with a full
//            backup.
//   restore  PROJECT from the command line: the restore window restores a
//            dated version, then "Purger" deletes every version.
//   exercise from the launcher: the working folder and the reference picture
//            chosen with their dialogs, a picture object chosen with its
//            dialog, a media object chosen with the media window's dialog
//            and converted in the converter's window, the project saved
//            with a full backup, the page.
// Every message box is printed with the answer given: the author's answer to
// the questions she expects, "Non" (or "Ok") with "inattendu" to any other.
// Each window met is saved as shown on the screen into the folder that
// VELLUMO_AUTHORWALK_SHOTS names. "fin" ends a walk that went through.

#include "app/modulewiring.h"
#include "driverio.h"
#include "settledgrab.h"
#include "shownwindow.h"

#include "exercise/editor/ui/DD_Main.h"
#include "media/ui/Pr_MediaConvert.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "platform/ui/richtextbox.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/editor/ui/CT_Param.h"
#include "presentation/editor/ui/presentationcanvas.h"
#include "presentation/texteditor/ui/CT_ImgComment.h"
#include "presentation/zonetools/ui/CT_Detourage.h"
#include "shell/appstate.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/Pr_Recuperation.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/Util_PromptBox.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/startupwidgets.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <initializer_list>

#include <unistd.h>

using namespace vellumo;
using presentation::EditorCommand;

namespace {

void Say(const QString& text) {
    vellumo::testing::PrintLine(stdout, text);
    std::fflush(stdout);
}

// The questions the author expects on her way, with her answer.
struct Expected {
    const char* words;
    const char* answer;
};
const Expected kExpected[] = {
    {"Voulez-vous procéder d'abord au détourage ?", "Non"},
    {"Voulez-vous valider la création de cette zone ?", "Oui"},
    {" a été enregistrée.", "Oui"},
    {"dans la file d'attente pour la conversion ?", "Oui"},
    {"Souhaitez-vous conserver une sauvegarde complète de l'état actuel du projet ?", "Oui"},
    {"Voulez-vous lancer le navigateur pour voir la page ?", "Non"},
    {"a été restauré dans sa ", "Ok"},
    {"Souhaitez-vous supprimer toutes les versions antérieures de ce projet ?", "Oui"},
};

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Whether done() holds within ms, the events served meanwhile.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The walk's name, before each picture's.
QString walkName;

// Waits until the window is on the screen, then saves the screen over it,
// its frame included, numbered in the order met.
void Shoot(QWidget* window, const QString& name) {
    static int count = 0;
    QElapsedTimer waited;
    waited.start();
    while (window->isVisible() && !(window->windowHandle() && window->windowHandle()->isExposed()) &&
           waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString folder = qEnvironmentVariable("VELLUMO_AUTHORWALK_SHOTS");
    if (folder.isEmpty() || !window->isVisible()) return;
    // A window that fits itself to what it shows is taken once its size holds.
    for (QRect before; before != window->frameGeometry() && waited.elapsed() < 10000;) {
        before = window->frameGeometry();
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QImage shot = vellumo::testing::SettledGrab(window, 5000);
    shot.save(QDir(folder).filePath(
        QStringLiteral("%1-%2-%3.png").arg(walkName).arg(++count, 2, 10, QChar(u'0')).arg(name)));
}

QPushButton* Button(QWidget* window, const QString& text) {
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// Acts on each window as the author does, once it is on the screen.
class Author : public QObject {
public:
    Author() { qApp->installEventFilter(this); }
    int unexpected = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* window = vellumo::testing::WindowShown(watched, event);
        if (!window) return false;
        if (vellumo::testing::IsMainWindow(window)) return false;
        const QByteArray name = window->metaObject()->className();
        Say(QStringLiteral("fenêtre: ") + QLatin1String(name));
        QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(window)] {
            if (target && target->isVisible()) act(target.data());
        });
        return false;
    }

private:
    void act(QWidget* window) {
        const QString name = QString::fromLatin1(window->metaObject()->className()).section(u':', -1);
        Shoot(window, name);
        if (qobject_cast<shell::Util_MessageBox*>(window)) return answer(window);
        if (auto* prompt = qobject_cast<shell::Util_PromptBox*>(window)) {
            const QString name = zoneNames.value(named++);
            Say(QStringLiteral("nom: ") + name);
            prompt->findChild<QLineEdit*>()->setText(name);
            if (QPushButton* ok = Button(prompt, QStringLiteral("Valider"))) ok->click();
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
            // The one who runs the walk types the path.
            const char* kind = dialog->fileMode() == QFileDialog::Directory      ? "dossier"
                               : dialog->acceptMode() == QFileDialog::AcceptSave ? "enregistrer"
                                                                                 : "ouvrir";
            Say(QStringLiteral("dialogue %1 %2 %3")
                    .arg(dialog->winId())
                    .arg(QLatin1String(kind), dialog->windowTitle()));
            return;
        }
        if (auto* parameters = qobject_cast<presentation::CT_Param*>(window)) {
            parameters->cmdstrFolderName_Click();
            parameters->cmdOrigImageFile_Click();
            // Typed in, as the author types it.
            parameters->titleBox()->selectAll();
            parameters->titleBox()->insert(QStringLiteral("Le jardin"));
            Shoot(parameters, QStringLiteral("CT_Param-rempli"));
            parameters->mnuValider_Click();
            Shoot(parameters, QStringLiteral("CT_Param-resume"));
            parameters->cmdValidation_Click();
            return;
        }
        if (auto* text = qobject_cast<presentation::CT_ImgComment*>(window)) {
            text->textBox()->insertPlainText(QStringLiteral("Les rosiers du jardin."));
            text->cmdValid_Click();
            return;
        }
        if (auto* cutout = qobject_cast<presentation::zonetools::CT_Detourage*>(window)) {
            cutout->mnuAuto->trigger();
            cutout->session().waitForTool();
            Settle();
            Shoot(cutout, QStringLiteral("CT_Detourage-detoure"));
            cutout->mnuSave->trigger();
            return;
        }
        if (auto* picker = qobject_cast<media::Pr_MediaFile*>(window)) {
            picker->browse();
            if (picker->chosenPath().isEmpty()) {
                Say(QStringLiteral("échec: aucun média choisi"));
                return;
            }
            // A video is taken once the player shows it.
            if (!shell::IsAudioFileName(picker->chosenPath())) {
                WaitFor(
                    [picker] {
                        return picker->player().framesShown() >= 2 || !picker->player().errorText().isEmpty();
                    },
                    30000);
                Say(QStringLiteral("images montrées: %1 %2")
                        .arg(picker->player().framesShown())
                        .arg(picker->player().errorText()));
            }
            Shoot(picker, QStringLiteral("Pr_MediaFile-choisi"));
            picker->validate();
            return;
        }
        if (auto* info = qobject_cast<media::Pr_MediaInfo*>(window)) {
            // What was left out beside her file is told in the box.
            if (info->leftOutFrame()->isVisibleTo(info)) {
                if (auto* files = info->leftOutFrame()->findChild<QLabel*>(QStringLiteral("lblLeftOut")))
                    Say(QStringLiteral("laissés de côté: ") +
                        QString(files->text()).replace(u'\n', QStringLiteral(" / ")));
                Shoot(info, QStringLiteral("Pr_MediaInfo-laisses"));
            }
            if (info->convertButton()->isVisible() && info->convertButton()->isEnabled())
                info->convert();
            else
                Say(QStringLiteral("échec: aucune conversion offerte"));
            return;
        }
        if (auto* converter = qobject_cast<media::Pr_MediaConvert*>(window)) return convert(converter);
        if (auto* restore = qobject_cast<shell::Pr_Recuperation*>(window)) {
            auto* list = restore->findChild<QListWidget*>(QStringLiteral("lstFiles"));
            QStringList rows;
            for (int row = 0; row < list->count(); ++row)
                rows << list->item(row)->text();
            Say(QStringLiteral("versions: ") + rows.join(QStringLiteral(" | ")));
            if (purge) {
                restore->findChild<QPushButton*>(QStringLiteral("cmdPurge"))->click();
                return;
            }
            // A dated copy of the project file, not a full backup.
            int row = 0;
            while (row < list->count() && !list->item(row)->text().endsWith(QStringLiteral("paramètres")))
                ++row;
            list->setCurrentRow(row < list->count() ? row : 0);
            restore->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
            return;
        }
        Say(QStringLiteral("fenêtre fermée: ") + name);
        window->close();
    }

    // "Lancer la conversion" once the file is read, "Terminer" once it is
    // converted.
    void convert(media::Pr_MediaConvert* window) {
        const QPointer<media::Pr_MediaConvert> converter(window);
        bool ended = false, converted = false;
        const QMetaObject::Connection watch =
            connect(&window->engine(), &media::ConverterEngine::fileEnded, this, [&](bool ok) {
                ended = true;
                converted = ok;
            });
        if (!WaitFor([&] { return !converter || converter->startButton()->isEnabled(); }, 60000) ||
            !converter) {
            disconnect(watch);
            Say(QStringLiteral("échec: conversion non offerte"));
            return;
        }
        converter->startButton()->click();
        WaitFor([&] { return !converter || ended; }, 240000);
        disconnect(watch);
        if (!converter) {
            Say(QStringLiteral("échec: convertisseur fermé"));
            return;
        }
        Say(converted ? QStringLiteral("conversion terminée")
                      : QStringLiteral("échec: conversion: ") + converter->engine().log());
        Shoot(converter, QStringLiteral("Pr_MediaConvert-fin"));
        converter->terminateButton()->click();
    }

    void answer(QWidget* box) {
        QStringList said;
        for (QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty()) said << label->text();
        const QString text = said.join(u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        QString chosen;
        for (const Expected& expected : kExpected)
            if (text.contains(QString::fromUtf8(expected.words))) chosen = QString::fromUtf8(expected.answer);
        if (chosen.isEmpty()) {
            ++unexpected;
            chosen = Button(box, QStringLiteral("Non")) ? QStringLiteral("Non") : QStringLiteral("Ok");
            Say(QStringLiteral("message inattendu: [%1] %2").arg(chosen, text));
        } else {
            Say(QStringLiteral("message: [%1] %2").arg(chosen, text));
        }
        if (QPushButton* button = Button(box, chosen))
            button->click();
        else
            box->close();
    }

public:
    bool purge = false;
    // The names given to the zones, in the order they are made.
    const QStringList zoneNames{QStringLiteral("Jardin"), QStringLiteral("Soleil")};
    int named = 0;
};

// A click of the author's on the canvas, at a pixel of the picture shown at
// its own size.
void ClickCanvas(presentation::CT_Main& window, QPoint at) {
    QWidget* canvas = window.canvas();
    const QPointF global = canvas->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(canvas, &release);
    Settle();
}

bool Run(presentation::CT_Main& window, EditorCommand command, const char* step) {
    Say(QStringLiteral("étape: ") + QLatin1String(step));
    QAction* action = window.action(command);
    if (!action->isEnabled()) {
        Say(QStringLiteral("échec: commande inactive: ") + action->text());
        return false;
    }
    action->trigger();
    Settle();
    return true;
}

// A zone traced by clicks at the corners given, then its media chosen.
bool AddZoneWithMedia(presentation::CT_Main& window, std::initializer_list<QPoint> corners,
                      const char* media) {
    const int zones = window.editor().project().Zones.size();
    if (!Run(window, EditorCommand::CreateZone, "zone")) return false;
    for (QPoint at : corners)
        ClickCanvas(window, at);
    if (!Run(window, EditorCommand::CreateZone, "zone-validee")) return false;
    if (window.editor().project().Zones.size() != zones + 1) {
        Say(QStringLiteral("échec: pas de zone"));
        return false;
    }
    Shoot(&window, QStringLiteral("CT_Main-zone"));
    window.editor().setCurrentZoneRow(zones);
    window.editor().selectZone(zones);
    if (!Run(window, EditorCommand::AttachMedia, media)) return false;
    window.editor().clearSelection();
    return true;
}

bool WalkNew(presentation::CT_Main& window) {
    if (!Run(window, EditorCommand::Parameters, "parametres")) return false;
    if (window.editor().project().strFolderName.isEmpty()) {
        Say(QStringLiteral("échec: pas de dossier de travail"));
        return false;
    }
    Shoot(&window, QStringLiteral("CT_Main-image"));
    // The rose bed with a sound, the sun with a video.
    if (!AddZoneWithMedia(window, {QPoint(65, 148), QPoint(175, 148), QPoint(175, 252), QPoint(65, 252)},
                          "son"))
        return false;
    if (!AddZoneWithMedia(window, {QPoint(335, 25), QPoint(425, 25), QPoint(425, 115), QPoint(335, 115)},
                          "video"))
        return false;
    return Run(window, EditorCommand::SaveInPlace, "sauvegarde");
}

bool WalkOpen(presentation::CT_Main& window) {
    if (!Run(window, EditorCommand::CreatePage, "page")) return false;
    Shoot(&window, QStringLiteral("CT_Main-page"));
    return Run(window, EditorCommand::SaveInPlace, "sauvegarde-complete");
}

bool WalkRestore(presentation::CT_Main& window, Author& author) {
    if (!Run(window, EditorCommand::RestoreVersion, "restauration")) return false;
    Shoot(&window, QStringLiteral("CT_Main-restaure"));
    author.purge = true;
    return Run(window, EditorCommand::RestoreVersion, "purge");
}

bool RunExercise(exercise::DD_Main& window, exercise::ExerciseCommand command, const char* step) {
    Say(QStringLiteral("étape: ") + QLatin1String(step));
    QAction* action = window.action(command);
    if (!action->isEnabled()) {
        Say(QStringLiteral("échec: commande inactive: ") + action->text());
        return false;
    }
    action->trigger();
    Settle();
    return true;
}

bool ClickExercise(exercise::DD_Main& window, const char* button, const char* step) {
    Say(QStringLiteral("étape: ") + QLatin1String(step));
    auto* pressed = window.findChild<QPushButton*>(QLatin1String(button));
    if (!pressed || !pressed->isEnabled()) {
        Say(QStringLiteral("échec: bouton inactif: ") + QLatin1String(button));
        return false;
    }
    pressed->click();
    Settle();
    return true;
}

bool WalkExercise(exercise::DD_Main& window) {
    using exercise::ExerciseCommand;
    if (!ClickExercise(window, "INT_cmdstrFolderName", "dossier-de-travail")) return false;
    if (!ClickExercise(window, "INT_cmdOrigImageFile", "image-de-reference")) return false;
    Shoot(&window, QStringLiteral("DD_Main-image"));
    if (!RunExercise(window, ExerciseCommand::AddPicture, "objet-image")) return false;
    Shoot(&window, QStringLiteral("DD_Main-objet"));
    // Its conversion is done in the converter's window before the page.
    if (!RunExercise(window, ExerciseCommand::AddMedia, "objet-media")) return false;
    if (!WaitFor([] { return !media::Pr_MediaConvert::current(); }, 300000)) {
        Say(QStringLiteral("échec: le convertisseur reste ouvert"));
        return false;
    }
    if (!RunExercise(window, ExerciseCommand::Save, "sauvegarde-complete")) return false;
    if (!RunExercise(window, ExerciseCommand::CreatePage, "page")) return false;
    Shoot(&window, QStringLiteral("DD_Main-page"));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString mode = arguments.value(0);
    const bool exercise = mode == u"exercise";
    if (!(((mode == u"new" || exercise) && arguments.size() == 1) ||
          ((mode == u"open" || mode == u"restore") && arguments.size() == 2))) {
        vellumo::testing::PrintLine(
            stderr, QStringLiteral("usage: author_walk new | open PROJET | restore PROJET | exercise"));
        return 2;
    }
    walkName = mode;
    SetUpProgram();
    Author author;

    Say(QStringLiteral("étape: ouverture"));
    shell::A_Main launcher;
    launcher.Form_Load(arguments.value(1));
    QTimer watch;
    watch.setInterval(50);
    bool started = mode != u"new" && !exercise;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The launcher's "Présentation", once the launcher shows.
        if (!started) {
            if (!launcher.isVisible() || shell::appState().StartupInProgress) return;
            Shoot(&launcher, QStringLiteral("A_Main"));
            started = true;
            emit launcher.startButton(exercise ? shell::ExerciseModule : shell::PresentationModule)
                ->clicked();
            return;
        }
        if (exercise) {
            auto* window =
                qobject_cast<exercise::DD_Main*>(shell::ExistingModuleWindow(shell::ExerciseModule));
            if (!window || !window->isVisible()) return;
            watch.stop();
            Shoot(window, QStringLiteral("DD_Main"));
            const bool done = WalkExercise(*window);
            Settle();
            Say(done ? QStringLiteral("fin") : QStringLiteral("arrêt"));
            ::_exit(0);
        }
        auto* window =
            qobject_cast<presentation::CT_Main*>(shell::ExistingModuleWindow(shell::PresentationModule));
        if (!window || !window->isVisible() || shell::appState().StartupInProgress) return;
        watch.stop();
        Shoot(window, QStringLiteral("CT_Main"));
        const bool done = mode == u"new"    ? WalkNew(*window)
                          : mode == u"open" ? WalkOpen(*window)
                                            : WalkRestore(*window, author);
        Settle();
        Say(done ? QStringLiteral("fin") : QStringLiteral("arrêt"));
        // No close question: the walk is over.
        ::_exit(0);
    });
    watch.start();
    return app.exec();
}
