#include "shell/heldchoice.h"

#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/heldplace.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumo::shell {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether named (absolute), which leads to leadsTo elsewhere than the
// folders gate holds by position, passes through them: one of its folders,
// from the deepest, lies there where it really leads.
bool leavesThroughItsFolders(const ProjectFileGate& gate, const QString& named) {
    const QString cleaned = QDir::cleanPath(named);
    for (QString folder = GetParentFolder(cleaned); folder.size() > 1; folder = GetParentFolder(folder))
        if (gate.holdsByPosition(RealPlace(folder))) return true;
    return false;
}

} // namespace

HeldChoice HeldChoice::Take(const QString& chosen, const ProjectFileGate* gate) {
    HeldChoice choice;
    choice.m_chosen = chosen;
    if (chosen.isEmpty()) {
        choice.m_error = ENOENT;
        return choice;
    }
    const QString named = QDir::isAbsolutePath(chosen) ? chosen : QDir::currentPath() + u'/' + chosen;
    choice.m_named = named;
    // The one time the name is resolved: everything after acts on what is
    // held here.
    choice.m_leadsTo = RealPlace(named);
    if (choice.m_leadsTo.isEmpty() || choice.m_leadsTo == u'/') {
        choice.m_error = choice.m_leadsTo.isEmpty() ? ELOOP : EISDIR;
        return choice;
    }
    choice.m_throughLink = choice.m_leadsTo != QDir::cleanPath(named);
    choice.m_needsQuestion = gate && choice.m_throughLink && gate->receivedProject() &&
                             !gate->holdsByPosition(choice.m_leadsTo) &&
                             leavesThroughItsFolders(*gate, named);
    choice.m_folder = HeldFolder::Open(GetParentFolder(choice.m_leadsTo));
    if (!choice.m_folder.valid()) {
        choice.m_error = choice.m_folder.error();
        return choice;
    }
    const QByteArray name = QFile::encodeName(choice.realName());
    // Looked at before it is opened: opening a pipe or a device may act.
    struct stat looked {};
    if (::fstatat(choice.m_folder.fd(), name.constData(), &looked, AT_SYMLINK_NOFOLLOW) != 0) {
        choice.m_error = errno;
        return choice;
    }
    if (S_ISLNK(looked.st_mode)) {
        // Turned into a link since it was resolved: never followed.
        choice.m_error = ELOOP;
        return choice;
    }
    if (!S_ISREG(looked.st_mode)) return choice;
    // A choice she is asked about is only held (O_PATH), never opened for
    // reading, until her "Oui": open() then opens the very file held. On
    // "Non" nothing of it was ever opened.
    const int reading = choice.m_needsQuestion ? O_PATH : O_RDONLY | O_NONBLOCK | O_NOCTTY;
    Descriptor opened(::openat(choice.m_folder.fd(), name.constData(), reading | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!opened.valid() || ::fstat(opened.fd, &info) != 0) {
        choice.m_error = errno;
        return choice;
    }
    // What was opened is the regular file looked at, nothing swapped in.
    if (!S_ISREG(info.st_mode) || !sameFile(info, looked)) return choice;
    const int flags = ::fcntl(opened.fd, F_GETFL);
    if (flags >= 0) ::fcntl(opened.fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_shared<QFile>();
    if (!file->open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        choice.m_error = EIO;
        return choice;
    }
    opened.release();
    choice.m_file = std::move(file);
    return choice;
}

QString HeldChoice::realName() const {
    return GetFileName(m_leadsTo);
}

QString HeldChoice::refusal() const {
    if (held()) return {};
    const QString shown = QDir::toNativeSeparators(m_chosen);
    if (m_error == ENOENT) return QStringLiteral("Ce fichier est introuvable\u00A0:") + kCrLf + shown;
    if (m_error == 0 || m_error == EISDIR)
        return QStringLiteral("Ce fichier ne peut pas être utilisé\u00A0:") + kCrLf + shown + kCrLf +
               QStringLiteral("Ce n'est pas un fichier ordinaire.");
    return QStringLiteral("Le fichier") + kCrLf + shown + kCrLf +
           QStringLiteral("n'a pas pu être ouvert\u00A0: ") + UnopenedFolderReason(m_error) + u'.';
}

int HeldChoice::fd() const {
    return mayRead() ? m_file->handle() : -1;
}

QString HeldChoice::descriptorName() const {
    return mayRead() ? OpenedDescriptorName(fd()) : QString();
}

std::unique_ptr<QFile> HeldChoice::open() const {
    if (!mayRead()) return nullptr;
    // Opened anew through the held descriptor: the same file, whatever its
    // name leads to now, with a reading position of its own.
    Descriptor reopened(
        ::open(QFile::encodeName(descriptorName()).constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    struct stat held {
    }, now{};
    if (!reopened.valid() || ::fstat(fd(), &held) != 0 || ::fstat(reopened.fd, &now) != 0 ||
        !sameFile(held, now))
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(reopened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return nullptr;
    reopened.release();
    return file;
}

qint64 HeldChoice::size() const {
    struct stat info {};
    return m_file && ::fstat(m_file->handle(), &info) == 0 ? info.st_size : -1;
}

std::unique_ptr<QFile> HeldChoice::openBeside(const QString& name, QString* why) const {
    if (why) why->clear();
    if (!mayReadBeside()) return nullptr;
    struct stat info {};
    if (!m_folder.lookAt(name, info)) return nullptr;
    const auto refuse = [why](const QString& text) {
        if (why) *why = text;
        return nullptr;
    };
    if (S_ISLNK(info.st_mode)) return refuse(QStringLiteral("c'est un lien vers un autre fichier"));
    // Looked at before it is opened: opening a pipe or a device may act.
    std::unique_ptr<QFile> file = S_ISREG(info.st_mode) ? m_folder.openFile(name) : nullptr;
    if (!file) return refuse(QStringLiteral("ce n'est pas un fichier ordinaire"));
    if (!FileContentMatchesName(*file, name))
        return refuse(QStringLiteral("ce n'est pas un fichier ") + GetFileExtension(name) +
                      QStringLiteral(" lisible"));
    file->seek(0);
    return file;
}

bool HeldChoice::copyTo(const HeldFolder& folder, const QString& name, QString* error) const {
    const std::unique_ptr<QFile> from = open();
    if (!from) {
        if (error)
            *error = QStringLiteral("Le fichier « %1 » ne peut pas être lu.")
                         .arg(QDir::toNativeSeparators(m_chosen));
        return false;
    }
    return folder.copyIn(*from, name, error);
}

bool HeldChoice::stillNamed() const {
    if (!held()) return false;
    // Where the name leads now, looked at only to be compared with what
    // is held: nothing is read there.
    if (RealPlace(m_named) != m_leadsTo) return false;
    const HeldFolder there = HeldFolder::Open(GetParentFolder(m_leadsTo));
    struct stat now {
    }, held{};
    return there.isSameAs(m_folder) && there.lookAt(realName(), now) && S_ISREG(now.st_mode) &&
           ::fstat(m_file->handle(), &held) == 0 && sameFile(now, held);
}

QString HeldChoice::changedText() const {
    return stillNamed() ? QString() : ChosenFileChangedText(m_chosen);
}

QString ChosenLinkQuestion(const QString& chosen, const QString& leadsTo, bool otherFormats) {
    QStringList lines{QStringLiteral("Le fichier choisi"),
                      QDir::toNativeSeparators(chosen),
                      QStringLiteral("se trouve dans le dossier du projet reçu, mais c'est un lien qui mène "
                                     "ailleurs :"),
                      QDir::toNativeSeparators(leadsTo.isEmpty() ? QStringLiteral("?") : leadsTo),
                      QString(),
                      QStringLiteral("Souhaitez-vous copier ce fichier dans le projet\u00A0?")};
    if (otherFormats) lines << QStringLiteral("Seul ce fichier sera copié, sans ses autres formats.");
    return lines.join(kCrLf);
}

bool AskAboutChoice(HeldChoice& choice, const QRect& caller, bool otherFormats) {
    if (!choice.held()) return false;
    if (choice.needsQuestion() && !choice.accepted() &&
        ShowMessage(ChosenLinkQuestion(choice.chosen(), choice.leadsTo(), otherFormats),
                    ButtonsYesNoDefaultNo, IconQuestion, kProgramTitle, caller) == AnswerYes)
        choice.accept();
    return choice.mayRead();
}

QString ChosenFileChangedText(const QString& chosen) {
    return QStringList{QStringLiteral("Le fichier choisi"), QDir::toNativeSeparators(chosen),
                       QStringLiteral("a changé depuis que vous l'avez choisi\u00A0: son nom mène maintenant "
                                      "à un autre fichier ou passe par un autre dossier."),
                       QStringLiteral("Rien n'a été copié. Choisissez ce fichier à nouveau.")}
        .join(kCrLf);
}

} // namespace vellumo::shell
