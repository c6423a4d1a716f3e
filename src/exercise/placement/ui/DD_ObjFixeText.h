#pragma once
// The fixed-text dialog: adds a fixed text to the page, or changes the
// text, colour and size of one. It writes through the placement session on
// "Valider" only; "Annuler" and the close box write nothing.

#include "exercise/placement/placementsession.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vellumo::exercise::placement {

class DD_ObjFixeText : public QDialog {
    Q_OBJECT
public:
    // editedRow: the fixed text to change, -1 to add one. centreOn: the
    // frame of the exercise window, which the dialog centres on.
    DD_ObjFixeText(PlacementSession& session, int editedRow, const QRect& centreOn,
                   QWidget* parent = nullptr);

    // The colour dialog; tests replace it.
    std::function<QString(const QString& colour)> pickColor;

    QPlainTextEdit* textBox() const { return m_text; }
    QLabel* example() const { return m_example; }
    QString colour() const { return m_colour; }
    double size() const { return m_size; }

    void chooseColour();
    void stepSize(bool up);
    // Stores the text and closes, or tells why it cannot.
    void validate();

private:
    void showExample();

    PlacementSession& m_session;
    int m_row;
    QString m_colour;
    double m_size;
    QPlainTextEdit* m_text;
    QLabel* m_example;
};

} // namespace vellumo::exercise::placement
