/*
 * Builds the shared project on the first call, then returns that same object.
 */
#include "presentation/project/presentationproject.h"

namespace vellumo::presentation {

PresentationProject& currentPresentation() {
    static PresentationProject project;
    return project;
}

} // namespace vellumo::presentation
