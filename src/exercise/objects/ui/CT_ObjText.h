#pragma once
// The movable text object's dialog: its name, its text and two colours,
// with a sample; Valider, Supprimer, Annuler.

#include "exercise/objects/textobject.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace vellumo::exercise {

class CT_ObjText : public QDialog {
    Q_OBJECT
public:
    // Works on row project.EditedObjectIndex[0] (-1: a new object).
    explicit CT_ObjText(ExerciseProject& project, QWidget* parent = nullptr);

    // The colour choice, from the current colour text; the program's
    // colour dialog unless replaced.
    std::function<QString(const QString&)> pickColour;

    void pickBackground();
    void pickTextColour();
    void validate();
    void remove();

    QPlainTextEdit* nameBox() const { return m_name; }
    QPlainTextEdit* textBox() const { return m_text; }
    QLabel* sample() const { return m_sample; }
    const TextObjectContent& colours() const { return m_colours; }

private:
    void showExampleColours();

    ExerciseProject& m_project;
    int m_row;
    TextObjectContent m_colours; // the colour texts; the text comes from the box
    QPlainTextEdit* m_name;
    QPlainTextEdit* m_text;
    QLabel* m_sample;
};

} // namespace vellumo::exercise
