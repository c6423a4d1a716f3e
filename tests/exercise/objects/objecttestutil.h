#pragma once
// A working folder with its img and media folders, picture files of a given
// size, and open dialogs that answer from a queue.

#include "exercise/project/exerciseproject.h"
#include "exercise/project/exerciseservices.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "sounds.h"

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>

#include <gtest/gtest.h>

namespace vellumo::exercise::testing {

class ObjectFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
    ExerciseProject project;
    std::deque<QString> chosen; // answers of the open dialog; "0" when empty
    QStringList dialogTitles;
    ScopedExerciseServices services{makeServices()};

    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }

    void SetUp() override {
        project.FileGate.beginNew(); // a project made here
        project.strFolderName = work();
        project.PageWidth = 700;
        QDir().mkpath(work() + "/img");
        QDir().mkpath(work() + "/media");
        QDir().mkpath(dir.filePath("src"));
    }

    QString work() const { return dir.filePath("work"); }
    QString src(const QString& name) const { return dir.filePath("src/" + name); }

    QString picture(const QString& path, QSize size, QColor colour = Qt::red) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path);
        return path;
    }
    // Without bytes, a file of the kind its name says (a media file's head).
    QString file(const QString& path, const QByteArray& bytes = {}) const {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes.isNull() ? vellumo::testing::MediaHead(path, "data") : bytes);
        return path;
    }
    QStringList prompts() const {
        QStringList said;
        for (const auto& m : messages.messages)
            said << m.prompt;
        return said;
    }

private:
    ExerciseServices makeServices() {
        ExerciseServices s;
        s.openDialog = [this](const QString&, const QString&, const QString&, const QString& title,
                              const QString&) {
            dialogTitles << title;
            if (chosen.empty()) return QStringLiteral("0");
            const QString next = chosen.front();
            chosen.pop_front();
            return next;
        };
        s.programFolder = QStringLiteral("/opt/vellumo");
        s.createProjectFolders = [](ExerciseProject& p) { MakeProjectSubfolders(p); };
        return s;
    }
};

} // namespace vellumo::exercise::testing
