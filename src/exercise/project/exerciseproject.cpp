/*
 * Builds the shared exercise on the first call, then returns that same instance.
 */
#include "exercise/project/exerciseproject.h"

namespace vellumo::exercise {

ExerciseProject& currentExercise() {
    static ExerciseProject project;
    return project;
}

} // namespace vellumo::exercise
