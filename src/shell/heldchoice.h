#pragma once
// A file the author chooses (in a dialog, or dropped on a window), held from
// the moment it is handed over. The name is resolved once to the place it
// leads to, that real folder is held (HeldFolder) and the file is opened in
// it without following a link at its last part, a regular file only (a pipe
// or a device is refused, never waited on). Every later act on the choice
// (the question about a link, the content check, the preview and the
// players, the copy, its other formats) uses what is held here and never
// resolves the chosen name again: a name swapped for a link after the
// choice leads nowhere.

#include "shell/heldfolder.h"

#include <QFile>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

namespace vellumo::shell {

class ProjectFileGate;

class HeldChoice {
public:
    // Nothing chosen.
    HeldChoice() = default;
    // chosen (an absolute name, or one against the current folder), held
    // now. gate, the project's gate, says whether the choice must be asked
    // about (needsQuestion); without one it never is.
    static HeldChoice Take(const QString& chosen, const ProjectFileGate* gate = nullptr);

    // Whether the file is held: a regular file, opened where the name led.
    bool held() const { return m_file != nullptr; }
    // The name as chosen: for the author's messages only.
    QString chosen() const { return m_chosen; }
    // The place the name led to when it was chosen (a real path, free of
    // links; "" for a loop of links): what the question names.
    QString leadsTo() const { return m_leadsTo; }
    // The file's name at that place (the name a link leads to, not the
    // link's own).
    QString realName() const;
    // The real folder of the file, held since the choice.
    const HeldFolder& folder() const { return m_folder; }
    // Whether the name led elsewhere than it says (a link at its last part
    // or on its way).
    bool throughLink() const { return m_throughLink; }
    // Whether the author is asked before anything of it is read: a name
    // inside the folders a received project holds by position (never a
    // project of hers) that leads out of them through a link there.
    bool needsQuestion() const { return m_needsQuestion; }
    // The author's answer to that question ("Oui"): the file alone may be
    // read, never its other formats.
    void accept() { m_accepted = true; }
    bool accepted() const { return m_accepted; }
    // Whether the file may be read now: held, and not waiting for a "Oui".
    bool mayRead() const { return held() && (!m_needsQuestion || m_accepted); }
    // Whether the files beside it may be read (siblings): only for a choice
    // that needed no question.
    bool mayReadBeside() const { return held() && !m_needsQuestion; }

    // Why nothing is held ("" when it is), for the author.
    QString refusal() const;
    // errno of the failed holding (0 for a file held, or for one that is
    // not a regular file).
    int error() const { return m_error; }

    // The held file's descriptor (valid while this or a copy lives), and its
    // name under /proc, for the players: both reach this very file whatever
    // the chosen name leads to now. -1 and "" unless it may be read (mayRead).
    int fd() const;
    QString descriptorName() const;
    // The held file opened anew for reading, from its start and with a
    // position of its own; null unless it may be read (mayRead).
    std::unique_ptr<QFile> open() const;
    // The held file's size in bytes; -1 when nothing is held.
    qint64 size() const;

    // name (one part: one of its other formats), opened in the held folder
    // without following a link, a regular file holding what its name says
    // (FileContentMatchesName). Null otherwise, *why then telling why ("c'est
    // un lien vers un autre fichier", "ce n'est pas un fichier ordinaire",
    // "ce n'est pas un fichier ogg lisible"), or "" when nothing stands
    // there. Never for a choice that needed a question (mayReadBeside).
    std::unique_ptr<QFile> openBeside(const QString& name, QString* why = nullptr) const;

    // The held file copied as name (one part) into folder (HeldFolder::copyIn).
    // error, when given, gets why not ("Le fichier « ... » ne peut pas être
    // lu." when nothing may be read).
    bool copyTo(const HeldFolder& folder, const QString& name, QString* error = nullptr) const;

    // Whether the chosen name still leads to the held folder and file: false
    // when either was replaced, moved or turned into a link since the choice.
    bool stillNamed() const;
    // "" when stillNamed, else ChosenFileChangedText.
    QString changedText() const;

private:
    QString m_chosen;
    QString m_named; // m_chosen made absolute, as it was resolved
    QString m_leadsTo;
    QStringList m_looked; // the places looked at on the way there
    HeldFolder m_folder;
    std::shared_ptr<QFile> m_file;
    int m_error = 0;
    bool m_throughLink = false;
    bool m_needsQuestion = false;
    bool m_accepted = false;
};

// The question asked about a choice that needsQuestion: the name chosen,
// and where it leads. otherFormats adds that the file is copied alone,
// without its other formats (a sound or a video).
QString ChosenLinkQuestion(const QString& chosen, const QString& leadsTo, bool otherFormats = true);
// Asks that question, centred on caller, when choice needsQuestion ("Non"
// by default), once: "Oui" is kept in the choice (accept). Returns whether
// the choice may be read (mayRead); asks nothing and returns false for a
// choice not held.
bool AskAboutChoice(HeldChoice& choice, const QRect& caller, bool otherFormats = true);

// Why a choice is not acted on: the chosen name no longer leads to the file
// chosen (replaced, moved, or a link put in its place or on its way).
QString ChosenFileChangedText(const QString& chosen);

} // namespace vellumo::shell
