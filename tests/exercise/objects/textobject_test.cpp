/*
 * Checks how a movable text object is packed into one string, validated, stored in the project and
 * deleted. The string holds text, background and colour separated by "$$" and closed by ".htm";
 * BuildTextObjectSpec writes it and ParseTextObjectSpec reads it back. ValidateTextObject cleans a
 * form and stores it as a row of MobileObjects, and LoadTextObjectForm turns a row back into a
 * form. A row index of -1 stands for an object not yet in the project.
 */
#include "exercise/objects/textobject.h"

#include "exercise/project/dd_declarations.h"
#include "shell/messages.h"

#include <gtest/gtest.h>

using namespace vellumo::exercise;
namespace shell = vellumo::shell;

namespace {

// The two refusal prompts, compared whole with what the validation says.
const QString kName = QStringLiteral("Vous n'avez pas saisi le nom de cet objet");
const QString kText = QStringLiteral("Vous n'avez pas saisi le texte de cet objet");

// messages is declared before service, which keeps its address and must be destroyed first.
class TextObject : public ::testing::Test {
protected:
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
    ExerciseProject project;
};

} // namespace

TEST_F(TextObject, SpecRoundTrip) {
    // Each case is checked both ways. A line break in the text travels as "<br />", so the string
    // itself stays on one line.
    struct Case {
        TextObjectContent content;
        QString spec;
    } cases[] = {
        {{"Le chat\r\nnoir", "FFEEBB", "800000"}, "Le chat<br />noir$$FFEEBB$$800000.htm"},
        {{"Un", "00FF00", "0000FF"}, "Un$$00FF00$$0000FF.htm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildTextObjectSpec(c.content), c.spec);
        EXPECT_EQ(ParseTextObjectSpec(c.spec), c.content);
    }
    // Only the end mark goes; a ".htm" of the text stays, in any case. A
    // last "$" keeps a space after it so that it stays in the text.
    EXPECT_EQ(ParseTextObjectSpec("voir page.htm$$FFEEBB$$800000.htm").text, "voir page.htm");
    EXPECT_EQ(ParseTextObjectSpec(BuildTextObjectSpec({"voir index.HTML"})).text, "voir index.HTML");
    // Without the added space, "5$" followed by "$$" would be cut at the first pair, giving the
    // text "5" and a stray "$" at the head of the background.
    EXPECT_EQ(ParseTextObjectSpec(BuildTextObjectSpec({"5$"})).text, "5$ ");
    EXPECT_EQ(ParseTextObjectSpec(BuildTextObjectSpec({"5$", "112233"})).background, "112233");
    // Fields are taken by position from the left, so a "$$" inside the text shifts the others: "b"
    // becomes the background and the fourth piece is not used.
    const TextObjectContent cut = ParseTextObjectSpec("a$$b$$FFEEBB$$800000.htm");
    EXPECT_EQ(cut.text, "a");
    EXPECT_EQ(cut.background, "b");
    EXPECT_EQ(cut.colour, "FFEEBB");
}

TEST_F(TextObject, ValidationOrderAndRows) {
    // The name is checked before the text and one refusal ends the check: with both empty, only
    // the name is asked for.
    struct Case {
        QString name, text;
        QStringList said;
    } cases[] = {
        {"", "", {kName}},
        {"", "texte", {kName}},
        {"nom", "", {kText}},
        {"nom", "$$||", {kText}}, // nothing left once the separators are out
    };
    for (const Case& c : cases) {
        messages.messages.clear();
        TextObjectForm form{c.name, {c.text}};
        EXPECT_FALSE(ValidateTextObject(project, -1, form));
        QStringList said;
        for (const auto& m : messages.messages)
            said << m.prompt;
        EXPECT_EQ(said, c.said) << c.name.toStdString();
        EXPECT_EQ(messages.messages.front().icon, shell::IconCritical);
    }
    // None of the refused forms left a row behind.
    EXPECT_TRUE(project.MobileObjects.isEmpty());

    // New row, then the same row edited in place.
    TextObjectForm first{"Titre", {"deux\r\nlignes"}}, second{"Autre", {"x"}},
        edited{"Titre 2", {"une", "112233", "445566"}};
    ASSERT_TRUE(ValidateTextObject(project, -1, first));
    ASSERT_TRUE(ValidateTextObject(project, -1, second));
    // Index 0 overwrites the first row, so the count stays at 2 and the second object keeps its
    // place.
    ASSERT_TRUE(ValidateTextObject(project, 0, edited));
    ASSERT_EQ(project.MobileObjects.size(), 2);
    EXPECT_EQ(project.MobileObjects[0],
              (MobileObject{"une$$112233$$445566.htm", "une$$112233$$445566.htm", "Titre 2"}));
    const TextObjectForm form = LoadTextObjectForm(project, 0);
    EXPECT_EQ(form.name, "Titre 2");
    EXPECT_EQ(form.content, (TextObjectContent{"une", "112233", "445566"}));
    // With no row to read, the form starts from the default content.
    EXPECT_EQ(LoadTextObjectForm(project, -1).content, TextObjectContent());
}

TEST_F(TextObject, HostileNamesKeepTheProjectFileShape) {
    project.strFolderName = "/tmp/w";
    TextObjectForm form{"deux\r\nlignes||$$x.htm", {"a||b$$c.htm\r\nd"}};
    // The same form goes through twice: the first call refuses it, the second stores the cleaned
    // values.
    ASSERT_FALSE(ValidateTextObject(project, -1, form)); // told first, then kept as shown
    ASSERT_TRUE(ValidateTextObject(project, -1, form));
    // In a name the line break becomes a space and "||" goes, but "$$" may stay; in the text "$$"
    // goes as well, since it separates the fields there, and the line break is kept.
    EXPECT_EQ(project.MobileObjects[0].Name, "deux lignes$$x.htm");
    EXPECT_EQ(ParseTextObjectSpec(project.MobileObjects[0].File).text, "abc.htm\r\nd");
    const QString text = DD_Declarations::ProjectFileText(project);
    // The project file has a fixed number of lines, so a raw line break left in a name or text
    // would raise this count.
    EXPECT_EQ(text.split("\r\n").size(), DD_Declarations::kProjectFileLineCount);
}

TEST_F(TextObject, DeleteAsksAndTakesThePlacePairAlong) {
    for (const char* n : {"a", "b", "c"})
        project.MobileObjects.append({n, n, n});
    // Each object owns two consecutive values in both lists: object 1 has 3,4 in PlacesX and 9,10
    // in PlacesY. They must go with its row, or object "c" would take over the places of "b".
    project.PlacesX = "1,2,3,4,5,6";
    project.PlacesY = "7,8,9,10,11,12";

    messages.answers = {shell::AnswerNo};
    EXPECT_FALSE(DeleteMovableObjectAsked(project, 1));
    EXPECT_EQ(project.MobileObjects.size(), 3);

    messages.answers = {shell::AnswerYes};
    EXPECT_TRUE(DeleteMovableObjectAsked(project, 1));
    EXPECT_EQ(messages.messages.back().prompt, "Voulez-vous supprimer cet item ?");
    ASSERT_EQ(project.MobileObjects.size(), 2);
    EXPECT_EQ(project.MobileObjects[1].Name, "c");
    EXPECT_EQ(project.PlacesX, "1,2,5,6");
    EXPECT_EQ(project.PlacesY, "7,8,11,12");

    // A new object (-1): the question, then nothing removed.
    messages.answers = {shell::AnswerYes};
    // The result reports the "Oui" and not a removal, so it is true even though there is no row to
    // delete.
    EXPECT_TRUE(DeleteMovableObjectAsked(project, -1));
    EXPECT_EQ(project.MobileObjects.size(), 2);
    EXPECT_EQ(project.PlacesX, "1,2,5,6");
}
