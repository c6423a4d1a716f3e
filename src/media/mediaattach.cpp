#include "media/mediaattach.h"

#include "media/conversion.h"
#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/projectsave.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>

namespace vellumo::media {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The seven formats of the generated pages (the shared table ends with an
// empty slot).
QStringList SevenFormats() {
    QStringList formats;
    for (const QString& e : shell::MediaExtensions())
        if (!e.isEmpty()) formats << e;
    return formats;
}

} // namespace

FormatCheck CheckFormats(const QString& fileName, const QString& workFolder, const QStringList& copied,
                         const QString& heldWorkFolder) {
    FormatCheck check;
    const QString name = shell::BareFileName(fileName);
    const QString x = shell::GetFileExtension(name);
    const QStringList seven = SevenFormats();
    // Audio files want the three audio formats, video files the three video
    // formats (and a Flash video keeps its own).
    if (x == u"mp3" || x == u"ogg" || x == u"wav") {
        check.kindWord = QStringLiteral("audio");
        check.expected = seven.mid(0, 3);
    } else if (x == u"mp4" || x == u"webm" || x == u"ogv") {
        check.kindWord = QStringLiteral("vidéo");
        check.expected = seven.mid(3, 3);
    } else if (x == u"flv") {
        check.kindWord = QStringLiteral("vidéo");
        check.expected = seven.mid(3, 4);
    }
    QStringList missing;
    for (const QString& e : check.expected) {
        const QString line = QStringLiteral("- ") + FormatSibling(name, e);
        if (copied.contains(e)) {
            check.copiedFiles << line;
        } else {
            check.missingFiles << line;
            missing << e;
        }
    }
    const bool convertible =
        std::any_of(missing.begin(), missing.end(), [](const QString& e) { return TargetRow(e) >= 0; });
    // Conversion is offered only when the converter can make a missing
    // format; otherwise the author is told why not.
    if (convertible)
        check.request =
            shell::JoinPath(shell::JoinPath(heldWorkFolder.isEmpty() ? workFolder : heldWorkFolder,
                                            QStringLiteral("media")),
                            name) +
            u'|' + missing.join(u',');
    else if (!missing.isEmpty())
        check.noConversion =
            (missing.size() == 1 ? QStringLiteral("Le format ") + missing[0] +
                                       QStringLiteral(" ne peut pas être obtenu par le convertisseur.")
                                 : QStringLiteral("Les formats ") + missing.join(QStringLiteral(", ")) +
                                       QStringLiteral(" ne peuvent pas être obtenus par le convertisseur.")) +
            kCrLf +
            (missing.size() == 1
                 ? QStringLiteral("Enregistrez ce fichier dans ce format avec un autre programme.")
                 : QStringLiteral("Enregistrez ce fichier dans ces formats avec un autre programme."));
    return check;
}

QString MediaChoiceError(const shell::HeldChoice& chosen) {
    const QString name = shell::GetFileName(chosen.chosen());
    if (name.contains(u'\n') || name.contains(u'\r') || name.contains(u'|'))
        return QStringLiteral("Ce nom de fichier ne peut pas être utilisé\u00A0:") + kCrLf +
               QStringLiteral("il contient un saut de ligne ou le caractère \"|\".");
    if (!chosen.held()) return chosen.refusal();
    const QString x = shell::GetFileExtension(name);
    if (!name.contains(u'.') || !SevenFormats().contains(x))
        return QStringLiteral("Ce type de fichier n'est pas pris en charge\u00A0:") + kCrLf + name;
    // Checked where it is chosen, as held: a file that is not what its name
    // says would reach the project and stay silent on the page. One that
    // waits for the author's answer is not read yet.
    const std::unique_ptr<QFile> file = chosen.mayRead() ? chosen.open() : nullptr;
    if (chosen.mayRead() && (!file || !shell::MediaContentMatches(*file, x)))
        return QStringLiteral("Ce fichier n'est pas un fichier ") + x + QStringLiteral(" lisible\u00A0:") +
               kCrLf + name + kCrLf +
               QStringLiteral("Il est peut-être endommagé, ou son nom ne dit pas ce qu'il contient.") +
               kCrLf + QStringLiteral("Choisissez un autre fichier.");
    return {};
}

bool AcceptMediaChoice(shell::HeldChoice& chosen, const QRect& caller) {
    const auto refused = [&caller](const QString& error) {
        if (error.isEmpty()) return false;
        shell::ShowMessage(error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, caller);
        return true;
    };
    // Its name and kind first, then the question, and only then is it read.
    if (refused(MediaChoiceError(chosen)) || !shell::AskAboutChoice(chosen, caller)) return false;
    return !refused(MediaChoiceError(chosen));
}

QString PlayerKindError(const QString& path) {
    const QString x = shell::GetFileExtension(path);
    if (x == u"mp3" || x == u"flv" || x == u"mp4") return {};
    return QStringLiteral("Ce type de fichier n'est pas pris en charge\u00A0:") + kCrLf +
           shell::GetFileName(path) + kCrLf + kCrLf +
           QStringLiteral("Choisissez un fichier mp3, flv ou mp4.");
}

QString FormatSibling(const QString& name, const QString& ext) {
    if (shell::GetFileExtension(name) == ext && name.contains(u'.')) return name;
    return shell::SiblingName(name, ext);
}

QString MediaFolderProblem(const shell::HeldFolder& work, const QString& mediaFolder) {
    // Judged in the folder held, one name under it: never where the
    // folder's own name leads now.
    const QString name = shell::GetFileName(mediaFolder);
    if (!work.valid() || name.isEmpty() || !work.has(name) || work.sub(name).valid()) return {};
    return shell::NotARealFolderText(mediaFolder);
}

shell::HeldFolder HeldMediaFolder(const shell::ProjectFileGate* gate, const QString& workFolder,
                                  QString* problem) {
    // Without a gate there is no folder held to copy into: none is ever
    // taken by its name.
    if (workFolder.isEmpty() || !gate) return {};
    QString refusal;
    shell::HeldFolder work;
    const shell::HeldFolder media =
        gate->heldWorkSubfolder(workFolder, QStringLiteral("media"), true, &refusal);
    if (!refusal.isEmpty()) work = gate->heldWorkFolder(workFolder);
    // Told as every other linked folder is.
    if (!refusal.isEmpty() && problem) {
        *problem = MediaFolderProblem(work, shell::JoinPath(workFolder, QStringLiteral("media")));
        if (problem->isEmpty()) *problem = refusal;
    }
    return media;
}

ReplaceQuestion AskBeforeReplacing(const QRect& caller) {
    return [caller](const QString& name) {
        return shell::ShowMessage(shell::ReplaceInFolderQuestion(QStringLiteral("Le dossier media"), name),
                                  shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                                  caller) == shell::AnswerYes;
    };
}

CopyResult CopyWithSiblings(const shell::HeldChoice& chosen, const shell::HeldFolder& media,
                            const ReplaceQuestion& replace, const QString& storedName, bool withSiblings) {
    CopyResult result;
    if (!media.valid()) return {false, {}, false, shell::NotARealFolderText(media.path())};
    const QString name = storedName.isEmpty() ? shell::GetFileName(chosen.chosen()) : storedName;
    // The author's choice as held since she chose it: the file and what
    // lies beside it read only through what is held.
    const QString realName = chosen.realName();
    // The chosen file first: when it cannot be put in place nothing else is.
    QStringList order = SevenFormats();
    const QString own = shell::GetFileExtension(name);
    if (order.removeOne(own)) order.prepend(own);
    QStringList copied;
    for (const QString& e : order) {
        const QString sibling = FormatSibling(name, e);
        std::unique_ptr<QFile> from;
        if (e == own) {
            from = chosen.mayRead() ? chosen.open() : nullptr;
            if (from && !shell::MediaContentMatches(*from, own)) from.reset();
        } else if (withSiblings && chosen.mayReadBeside()) {
            const QString beside = FormatSibling(realName, e);
            if (beside == realName) continue;
            QString why;
            from = chosen.openBeside(beside, &why);
            if (!why.isEmpty()) result.leftOut << QStringLiteral("- ") + beside + QStringLiteral(" : ") + why;
        }
        if (!from) {
            if (e == own) return {false, {}, false, {}, result.diskFull};
            continue;
        }
        const std::unique_ptr<QFile> there = media.openFile(sibling);
        bool placed = false;
        bool declined = false;
        if (there && (shell::SameOpenFile(*from, *there) || shell::SameFileContent(*from, *there)))
            placed = true; // already there: the file is kept as it is
        else if (!media.hasFile(sibling) || (replace && replace(sibling))) {
            QString error;
            placed = from->seek(0) && media.copyIn(*from, sibling, &error);
            result.diskFull = result.diskFull || error.startsWith(platform::kDiskFullText);
        } else {
            declined = true;
        }
        if (placed)
            copied << e;
        else if (e == own)
            return {false, {}, declined, {}, result.diskFull};
    }
    for (const QString& e : SevenFormats())
        if (copied.contains(e)) result.copied << e;
    return result;
}

QString CopyFailureText(const CopyResult& copy, const QString& name) {
    if (!copy.problem.isEmpty()) return copy.problem;
    return QStringLiteral("Le fichier") + kCrLf + name + kCrLf +
           QStringLiteral("n'a pas pu être copié dans le dossier media.") +
           (copy.diskFull ? kCrLf + platform::kDiskFullSentence : QString());
}

QStringList EarlierMediaToRemove(const QString& earlier, const QString& chosen,
                                 const shell::HeldFolder& media, const QStringList& stillUsed) {
    const QString name = shell::BareFileName(earlier);
    const QString chosenName = shell::GetFileName(chosen);
    if (name.isEmpty() || name.compare(chosenName, Qt::CaseInsensitive) == 0) return {};
    if (!media.hasFile(name)) return {};
    QStringList keep = stillUsed;
    for (const QString& e : SevenFormats())
        keep << FormatSibling(chosenName, e);
    QStringList files;
    for (const QString& e : SevenFormats()) {
        const QString sibling = FormatSibling(name, e);
        if (files.contains(sibling) || !media.hasFile(sibling)) continue;
        // Another zone's media, or the chosen file's own family, stays.
        bool kept = false;
        for (const QString& k : keep)
            kept = kept || shell::BareFileName(k) == sibling;
        if (!kept) files << sibling;
    }
    // The earlier file itself is still used elsewhere: offer nothing.
    return files.contains(name) ? files : QStringList();
}

QString RemovalQuestion(const QString& name, bool deleteEntry) {
    return QStringList{QStringLiteral("Souhaitez-vous supprimer le fichier"),
                       name,
                       deleteEntry ? QStringLiteral(" du dossier de projet ?")
                                   : QStringLiteral("du dossier de projet ?"),
                       QStringLiteral("Attention ! Si vous l'utilisez dans un autre projet,"),
                       QStringLiteral("il vaut peut-être mieux le conserver."),
                       QString(),
                       QStringLiteral("Le fichier original ne sera pas effacé.")}
        .join(kCrLf);
}

AttachModeRules RulesForMode(int mode) {
    const QString exercise = QStringLiteral("Module2");
    switch (mode) {
    case 1:
        return {true, true, true, true, true, QStringLiteral("Module1")};
    case 2:
        return {true, true, true, false, true, exercise};
    case 3:
        return {true, false, false, false, true, exercise};
    case 4:
        return {true, true, false, false, true, exercise};
    case 5:
        return {true, false, false, false, false, exercise};
    default:
        return {};
    }
}

AttachResult AttachMedia(const AttachRequest& request, const ReplaceQuestion& replace) {
    AttachResult result;
    const AttachModeRules rules = RulesForMode(request.mode);
    // Nothing is attached without the project's gate, which holds the
    // folders the copies go into.
    const bool taken = !request.choice.chosen().isEmpty();
    if (!rules.valid || (!taken && request.chosen.isEmpty()) || !request.gate) return result;
    if (!request.gate->mayWriteInWorkFolder(request.workFolder, shell::WorkFolderWrite::ChosenFile,
                                            request.caller))
        return result;
    // A name handed over here is held here; a window's choice was held as it
    // was made, and asked about then (its answer is kept with it).
    shell::HeldChoice chosen = taken ? request.choice : shell::HeldChoice::Take(request.chosen, request.gate);
    if (!AcceptMediaChoice(chosen, request.caller)) return result;
    // Its name leading elsewhere since the choice: nothing is copied, from
    // the file held nor from where the name leads.
    if (const QString changed = chosen.changedText(); !changed.isEmpty()) {
        shell::ShowMessage(changed, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                           request.caller);
        return result;
    }
    const QString earlier = shell::BareFileName(request.earlier);
    // Everything below is looked at, deleted and copied in the media folder
    // held from the working folder the gate holds, never by its name:
    // neither removed nor copied through a media folder that is a link.
    QString problem;
    const shell::HeldFolder media = HeldMediaFolder(request.gate, request.workFolder, &problem);
    if (!media.valid()) {
        shell::ShowMessage(problem.isEmpty() ? CopyFailureText({false}, shell::GetFileName(chosen.chosen()))
                                             : problem,
                           shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, request.caller);
        return result;
    }
    // A name the project file cannot hold is replaced by one it can.
    const QString name = shell::StorableCopyName(chosen, media);
    if (rules.loadsEarlier && name.compare(earlier, Qt::CaseInsensitive) == 0) return result;
    if (rules.offersRemoval) {
        const QStringList files = EarlierMediaToRemove(earlier, name, media, request.stillUsed);
        if (!files.isEmpty()) {
            const QString prompt = RemovalQuestion(earlier, false);
            if (shell::ShowMessage(prompt, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                                   request.caller) == shell::AnswerYes)
                for (const QString& f : files)
                    media.remove(f);
        }
    }
    const CopyResult copy = CopyWithSiblings(chosen, media, replace, name);
    if (!copy.ok) {
        result.declined = copy.declined;
        if (!copy.declined)
            shell::ShowMessage(CopyFailureText(copy, name), shell::ButtonsOk, shell::IconExclamation,
                               shell::kProgramTitle, request.caller);
        return result;
    }
    shell::TellRenamedCopy(chosen.chosen(), name, request.caller);
    result.attached = true;
    result.name = name;
    result.copied = copy.copied;
    result.leftOut = copy.leftOut;
    shell::WriteIni(rules.section, QStringLiteral("MediaPath"), shell::GetParentFolder(chosen.chosen()));
    shell::WriteIni(rules.section, QStringLiteral("MediaFilter"), shell::GetFileExtension(name));
    return result;
}

} // namespace vellumo::media
