// A chosen file held from the choice: where its name led then, read from
// what was held whatever the name leads to since, its other formats only
// from the folder held, and asked about only when it leaves a received
// project's folder through a link. Files are made and swapped on disk and
// read back with plain reads.

#include "shell/filegate.h"
#include "shell/heldchoice.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/trustrecords.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellumo;
using shell::HeldChoice;

namespace {

const QByteArray kMp3 = "ID3\x04\x00\x00\x00\x00\x00\x00 son";
const QByteArray kOgg = "OggS\x00\x02 son ogg";

class HeldChoiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QString path(const QString& rel) const { return shell::RealPlace(dir.path()) + u'/' + rel; }
    void write(const QString& rel, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(rel)).absolutePath()));
        ASSERT_TRUE(vellumo::testing::writeBytes(path(rel), bytes));
    }
    void link(const QString& target, const QString& rel) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(rel)).absolutePath()));
        ASSERT_TRUE(QFile::link(target, path(rel)));
    }
    static QByteArray readAll(const std::unique_ptr<QFile>& file) {
        return file ? file->readAll() : "<none>";
    }
};

// The file held is the one the name led to at the choice: replaced by a
// link to her file since, or its folder by a link to her folder, what is
// read, copied and looked at beside it is still what was chosen, and the
// choice says that its name leads elsewhere now.
TEST_F(HeldChoiceTest, WhatIsReadIsWhatWasChosenWhateverTheNameLeadsToSince) {
    write("Musique/journal.mp3", kMp3 + " journal");
    write("Musique/journal.ogg", kOgg + " journal");
    const struct {
        const char* swapped; // made a link to her folder or file after the choice
        const char* to;
    } cases[] = {{"recu/sons/journal.mp3", "Musique/journal.mp3"}, {"recu/sons", "Musique"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swapped);
        QDir(path("recu")).removeRecursively();
        write("recu/sons/journal.mp3", kMp3 + " reçu");
        write("recu/sons/journal.ogg", kOgg + " reçu");
        const HeldChoice choice = HeldChoice::Take(path("recu/sons/journal.mp3"));
        ASSERT_TRUE(choice.held());
        EXPECT_TRUE(choice.stillNamed());
        EXPECT_EQ(choice.changedText(), QString());
        EXPECT_FALSE(choice.throughLink());

        ASSERT_TRUE(QFile::rename(path(c.swapped), path(c.swapped) + ".parti"));
        link(path(c.to), c.swapped);
        EXPECT_EQ(readAll(choice.open()), kMp3 + " reçu");
        EXPECT_EQ(vellumo::testing::fileBytes(choice.descriptorName()), kMp3 + " reçu");
        EXPECT_EQ(readAll(choice.openBeside("journal.ogg")), kOgg + " reçu");
        ASSERT_TRUE(QDir().mkpath(path("copie")));
        ASSERT_TRUE(choice.copyTo(shell::HeldFolder::Open(path("copie")), "journal.mp3"));
        EXPECT_EQ(vellumo::testing::fileBytes(path("copie/journal.mp3")), kMp3 + " reçu");
        EXPECT_FALSE(choice.stillNamed());
        EXPECT_EQ(choice.changedText(), shell::ChosenFileChangedText(path("recu/sons/journal.mp3")));
        QDir(path("copie")).removeRecursively();
    }
}

// A link is held where it leads, and that place is what a question names.
TEST_F(HeldChoiceTest, ALinkIsHeldWhereItLeads) {
    write("Musique/journal.mp3", kMp3 + " journal");
    write("Musique/journal.ogg", kOgg + " journal");
    link(path("Musique/journal.mp3"), "recu/sons/lien.mp3");
    const HeldChoice choice = HeldChoice::Take(path("recu/sons/lien.mp3"));
    ASSERT_TRUE(choice.held());
    EXPECT_TRUE(choice.throughLink());
    EXPECT_EQ(choice.leadsTo(), path("Musique/journal.mp3"));
    EXPECT_EQ(choice.realName(), "journal.mp3");
    EXPECT_EQ(readAll(choice.open()), kMp3 + " journal");
    EXPECT_EQ(readAll(choice.openBeside("journal.ogg")), kOgg + " journal");
    EXPECT_TRUE(choice.stillNamed());
}

// Only a regular file is held, and nothing that is not one is opened in a
// way that waits (a pipe with no writer) or acts (a device).
TEST_F(HeldChoiceTest, OnlyARegularFileIsHeldAndNothingIsWaitedOn) {
    ASSERT_TRUE(QDir().mkpath(path("sons/dossier.mp3")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("sons/tube.mp3")).constData(), 0600), 0);
    link("/dev/zero", "sons/zero.mp3");
    const QString notAFile = QString::fromUtf8("Ce n'est pas un fichier ordinaire.");
    const struct {
        const char* chosen;
        QString said;
    } cases[] = {
        {"sons/dossier.mp3", notAFile},
        {"sons/tube.mp3", notAFile},
        {"sons/zero.mp3", notAFile},
        {"sons/absent.mp3", QString::fromUtf8("Ce fichier est introuvable\u00A0:")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const HeldChoice choice = HeldChoice::Take(path(c.chosen));
        EXPECT_FALSE(choice.held());
        EXPECT_FALSE(choice.mayRead());
        EXPECT_EQ(choice.open(), nullptr);
        EXPECT_TRUE(choice.refusal().contains(c.said)) << choice.refusal().toStdString();
        EXPECT_TRUE(choice.refusal().contains(path(c.chosen))) << choice.refusal().toStdString();
    }
}

// Its other formats are read only from the folder held, as regular files
// holding what their names say; any other is refused and told why.
TEST_F(HeldChoiceTest, FilesBesideItAreReadOnlyAsRegularFilesOfTheirKind) {
    write("sons/bruit.mp3", kMp3);
    write("ailleurs/journal.ogg", kOgg + " journal");
    link(path("ailleurs/journal.ogg"), "sons/bruit.ogg");
    write("sons/bruit.wav", "-----BEGIN PRIVATE KEY-----");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("sons/bruit.webm")).constData(), 0600), 0);
    write("sons/bruit.flv", "FLV\x01 vidéo");
    const HeldChoice choice = HeldChoice::Take(path("sons/bruit.mp3"));
    ASSERT_TRUE(choice.held());
    const struct {
        const char* name;
        const char* why; // "" for a file read
    } cases[] = {
        {"bruit.ogg", "c'est un lien vers un autre fichier"},
        {"bruit.wav", "ce n'est pas un fichier wav lisible"},
        {"bruit.webm", "ce n'est pas un fichier ordinaire"},
        {"bruit.mp4", ""},
        {"bruit.flv", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString why = "?";
        const std::unique_ptr<QFile> file = choice.openBeside(c.name, &why);
        EXPECT_EQ(why, QString::fromUtf8(c.why));
        EXPECT_EQ(file != nullptr, QByteArray(c.name) == "bruit.flv");
    }
}

// A name that leaves a received project's folder through a link is asked
// about; the same link in a project of hers (made here, or saved here and
// opened again) or a file of her own folders reached through a link of hers
// is not, and nothing is asked without a gate.
TEST_F(HeldChoiceTest, OnlyALinkLeavingAReceivedProjectIsAskedAbout) {
    write("Musique/journal.mp3", kMp3 + " journal");
    write("Musique/journal.ogg", kOgg);
    write("projet/visite.vpb", "projet");
    write("projet/sons/bruit.mp3", kMp3);
    link(path("Musique/journal.mp3"), "projet/sons/lien.mp3");
    link(path("Musique"), "projet/musique");
    link(path("projet/sons/bruit.mp3"), "projet/interne.mp3");
    link(path("Musique"), "maison/Musique");

    shell::ProjectFileGate received;
    received.begin(path("projet"), path("projet/visite.vpb"));
    ASSERT_TRUE(received.receivedProject());
    shell::ProjectFileGate made;
    made.beginNew();
    EXPECT_FALSE(made.receivedProject());
    made.saved(path("projet/visite.vpb"), shell::IdentifyFile(path("projet/visite.vpb")));
    shell::ProjectFileGate hers;
    hers.begin(path("projet"), path("projet/visite.vpb"));
    EXPECT_FALSE(hers.receivedProject());

    const struct {
        const char* chosen;
        bool askedInReceived;
    } cases[] = {
        {"projet/sons/lien.mp3", true},        {"projet/musique/journal.mp3", true},
        {"projet/sons/bruit.mp3", false},      {"projet/interne.mp3", false},
        {"maison/Musique/journal.mp3", false}, {"Musique/journal.mp3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        HeldChoice choice = HeldChoice::Take(path(c.chosen), &received);
        ASSERT_TRUE(choice.held());
        EXPECT_EQ(choice.needsQuestion(), c.askedInReceived);
        EXPECT_EQ(choice.mayRead(), !c.askedInReceived);
        EXPECT_EQ(choice.mayReadBeside(), !c.askedInReceived);
        for (const shell::ProjectFileGate* gate :
             {&hers, &made, static_cast<shell::ProjectFileGate*>(nullptr)})
            EXPECT_FALSE(HeldChoice::Take(path(c.chosen), gate).needsQuestion());
        // Asked once, naming where it leads; "Non" reads nothing of it.
        messages.messages.clear();
        messages.answers = {shell::AnswerNo};
        EXPECT_EQ(shell::AskAboutChoice(choice, {}), !c.askedInReceived);
        ASSERT_EQ(messages.messages.size(), c.askedInReceived ? 1u : 0u);
        if (!c.askedInReceived) continue;
        EXPECT_EQ(messages.messages[0].prompt,
                  shell::ChosenLinkQuestion(path(c.chosen), path("Musique/journal.mp3")));
        EXPECT_TRUE(messages.messages[0].prompt.contains(path("Musique/journal.mp3")));
        EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNoDefaultNo);
        EXPECT_EQ(choice.openBeside("journal.ogg"), nullptr);
        EXPECT_EQ(choice.open(), nullptr);
        EXPECT_FALSE(choice.copyTo(shell::HeldFolder::Open(path("projet")), "copie.mp3"));
        // "Oui": the file it leads to alone, never what lies beside it, and
        // not asked again.
        messages.answers = {shell::AnswerYes};
        EXPECT_TRUE(shell::AskAboutChoice(choice, {}));
        EXPECT_TRUE(shell::AskAboutChoice(choice, {}));
        EXPECT_EQ(messages.messages.size(), 2u);
        EXPECT_EQ(readAll(choice.open()), kMp3 + " journal");
        EXPECT_EQ(choice.openBeside("journal.ogg"), nullptr);
    }
}

} // namespace
