# Turns the published drag plug-in into the first block of the exercise
# script (run by the build, cmake -P): comments and blank lines removed,
# trailing blanks cut, and the default list of elements that keep their own
# interaction widened to the media players, so that pressing a player
# inside a movable object works the player instead of dragging the object.
# The result is a C++ source holding the text.
if(NOT EXISTS ${SOURCE})
    message(FATAL_ERROR "The drag plug-in is not installed: run scripts/setup.sh (or npm ci in elements).")
endif()
file(READ ${SOURCE} text)
# The plug-in holds no "//" or "/*" inside its strings and no regular
# expression literal, so comments can be cut by pattern.
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
string(REGEX REPLACE "//[^\n]*" "" text "${text}")
string(REPLACE "\r" "" text "${text}")
string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
string(REGEX REPLACE "\n\n+" "\n" text "${text}")
string(REGEX REPLACE "^\n+" "" text "${text}")
string(REGEX REPLACE "\n+$" "" text "${text}")

set(published "elementsWithInteraction:        'input',")
string(FIND "${text}" "${published}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "The drag plug-in's default elementsWithInteraction was not found: check its version.")
endif()
string(REPLACE "${published}"
    "elementsWithInteraction:        'input,audio,video,mediaelement,.mejs-container',"
    text "${text}")
if(NOT text MATCHES "^;\\(function \\( \\$, window, undefined \\) {\n" OR NOT text MATCHES "\n}\\(jQuery, window\\)\\);$")
    message(FATAL_ERROR "The drag plug-in does not begin and end as the exercise script expects.")
endif()
if(text MATCHES "\\)PEP\"")
    message(FATAL_ERROR "The drag plug-in holds the source delimiter.")
endif()
file(WRITE ${TARGET}.tmp
"// Generated from the npm package jquery.pep.js by elements/prepare_pep.cmake.\n"
"#include \"exercise/pagegen/exercisescript.h\"\n"
"namespace vellumo::exercise {\n"
"QString PepPluginBlock() {\n"
"    static const QString text = QString::fromUtf8(R\"PEP(${text})PEP\");\n"
"    return text;\n"
"}\n"
"} // namespace vellumo::exercise\n")
file(RENAME ${TARGET}.tmp ${TARGET})
