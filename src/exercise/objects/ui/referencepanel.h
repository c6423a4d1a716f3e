#pragma once
// The reference picture's maker on the "Projet" tab: the height (digits),
// plain colour or gradient, the colour swatch, the two gradient colours with
// their swap, the style list with its sample, and "Créer une image"; and the
// chooser's steps on the maker ("Parcourir" belongs to the window).

#include "exercise/objects/referencepicture.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vellumo::exercise {

class ReferencePanel : public QWidget {
    Q_OBJECT
public:
    explicit ReferencePanel(ExerciseProject& project, QWidget* parent = nullptr);

    // The colour choice (start colour value or none; none back on cancel);
    // the program's colour dialog unless replaced.
    std::function<std::optional<int>(std::optional<int>)> chooseColour;

    void choosePicture(); // "Parcourir"
    void makePicture();   // "Créer une image"
    void pickPlainColour();
    void pickGradientColour(int which); // 0 or 1
    void swapColours();
    void redrawSample();

    // The reset's and the refresh's part: the height box and the swatch.
    void clearMaker();
    void setHeightText(const QString& text);
    void setButtonsEnabled(bool enabled);

    MakerSettings settings() const;
    void setSettings(const MakerSettings& s);
    QLineEdit* heightBox() const { return m_height; }
    QLabel* sample() const { return m_sample; }

private:
    void showSwatches();

    ExerciseProject& m_project;
    QLineEdit* m_height;
    QRadioButton* m_plain;
    QRadioButton* m_gradient;
    QToolButton* m_swatch;
    QToolButton* m_colour1;
    QToolButton* m_colour2;
    QComboBox* m_style;
    QLabel* m_sample;
    QPushButton* m_make;
    std::optional<int> m_plainColour;
    int m_c1 = 0xFFFFFF;
    int m_c2 = 0;
};

} // namespace vellumo::exercise
