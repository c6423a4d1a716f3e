#pragma once
// Fills the exercise window's seams with the object, reference-picture and
// soundtrack commands and panels. The program calls it once before the
// window is first made.

namespace vellumo::exercise {

struct ExerciseWindowSeams;

void InstallObjectSeams(ExerciseWindowSeams& seams);

} // namespace vellumo::exercise
