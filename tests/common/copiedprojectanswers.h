#pragma once
// The answers an author may give when opening a project file copied into
// another folder than its working folder, in the order the opening asks:
// the working folder, then (after "Non") the folder of the project file
// instead, then the files outside the working folder. Both modules' tests
// go through the same table, one ctest row per case.

#include "shell/messages.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>

namespace vellumo::testing {

struct CopiedProjectAnswers {
    const char* name; // the ctest row's name
    std::deque<int> answers;
    bool moved;    // the folder of the project file became the working folder
    bool filesYes; // the file outside both folders was taken in
    bool folderYes() const { return answers.front() == shell::AnswerYes; }
};

inline const CopiedProjectAnswers kCopiedProjectAnswers[] = {
    {"DossierOui_FichiersOui", {shell::AnswerYes, shell::AnswerYes}, false, true},
    {"DossierOui_FichiersNon", {shell::AnswerYes, shell::AnswerNo}, false, false},
    {"DossierNon_DeplaceOui_FichiersOui", {shell::AnswerNo, shell::AnswerYes, shell::AnswerYes}, true, true},
    {"DossierNon_DeplaceOui_FichiersNon", {shell::AnswerNo, shell::AnswerYes, shell::AnswerNo}, true, false},
    {"DossierNon_DeplaceNon", {shell::AnswerNo, shell::AnswerNo}, false, false},
};

inline std::string CopiedProjectAnswersName(const ::testing::TestParamInfo<CopiedProjectAnswers>& info) {
    return info.param.name;
}

inline void PrintTo(const CopiedProjectAnswers& c, std::ostream* out) {
    *out << c.name;
}

} // namespace vellumo::testing
