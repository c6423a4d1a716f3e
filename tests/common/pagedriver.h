#pragma once
// What the drivers that make a module's web page without its window share:
// the fixed answers to the run's questions and the checks made before the
// project is read.

#include "driverio.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QString>

#include <functional>

namespace vellumo::testing {

// Answers each yes/no question with answer(prompt) and every prompt with its
// default text; prints each message that only informs (a missing setting, a
// file not written) on stderr.
class PrintingAnswers : public shell::MessageService {
public:
    explicit PrintingAnswers(std::function<int(const QString& prompt)> answer)
        : m_answer(std::move(answer)) {}
    int showMessage(const QString& prompt, int buttons, int, const QString&, const QRect&) override {
        if (buttons == shell::ButtonsYesNo) return m_answer(prompt);
        PrintLine(stderr, prompt);
        return shell::AnswerOk;
    }
    QString showPrompt(const QString&, const QString&, const QString& defaultText, const QRect&,
                       bool) override {
        return defaultText;
    }

private:
    std::function<int(const QString&)> m_answer;
};

// Loads the encoder library beside the program (printing why when it cannot)
// and checks the project file is there: the project reader would only find
// it is not a project. False, with the message printed, when it is missing
// or not a file (a folder, a pipe, a device: told as what it is).
inline bool StartPageRun(const QString& projectFile) {
    const shell::EncoderLibraryStatus& library = shell::InitializeEncoderLibrary();
    if (!library.loaded) PrintLine(stderr, library.error);
    return RefuseUnlessAFile(projectFile);
}

} // namespace vellumo::testing
