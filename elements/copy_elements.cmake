# Copies the page elements into TARGET_DIR (run by the build, cmake -P).
set(modules ${SOURCE_DIR}/node_modules)
if(NOT EXISTS ${modules}/jquery/dist/jquery.min.js
   OR NOT EXISTS ${modules}/mediaelement/build/mediaelement-and-player.min.js)
    message(FATAL_ERROR "The published page scripts are not installed: run scripts/setup.sh "
                        "(or npm ci in ${SOURCE_DIR}).")
endif()
set(player ${modules}/mediaelement/build)
file(MAKE_DIRECTORY ${TARGET_DIR})

file(COPY_FILE ${modules}/jquery/dist/jquery.min.js ${TARGET_DIR}/jquery_min.js)
# One script tag loads the player, so it must be the build that holds both the
# media element and the jQuery player plug-in.
file(COPY_FILE ${player}/mediaelement-and-player.min.js ${TARGET_DIR}/mediaelement.js)

# The style sheet sits in html while its pictures go to html/img; the skins
# sheet is appended since the copied pictures include the skins' ones.
file(READ ${player}/mediaelementplayer.css css)
file(READ ${player}/mejs-skins.css skins)
string(APPEND css "\n" "${skins}")
string(REGEX REPLACE "url\\(([\"']?)([^\"')/]+)([\"']?)\\)" "url(\\1img/\\2\\3)" css "${css}")
# The pages ask for audio players 16 pixels high, but the control bar is 30
# pixels high and would cover the text around the player. A player made while
# its pop-up is hidden measures its progress rail as if it had no width: the
# rail takes what the play button leaves instead.
string(APPEND css "
.mejs-container.mejs-audio { height: 30px !important; overflow: hidden; }
.mejs-audio .mejs-controls .mejs-time-rail { width: calc(100% - 36px) !important; }
.mejs-audio .mejs-controls .mejs-time-rail .mejs-time-total { width: calc(100% - 10px) !important; }
")
file(WRITE ${TARGET_DIR}/mediaelement.css "${css}")

# The page loads its language's file right after the player. The player
# reads its language and the volume button's texts when it loads, before any
# translation is there, so the file ends by choosing its language and reading
# those two texts again.
foreach(code ${PLAYER_LANGUAGES})
    file(READ ${player}/lang/me-i18n-locale-${code}.js translation)
    string(APPEND translation "
mejs.i18n.locale.language = '${code}';
mejs.MepDefaults.muteText = mejs.i18n.t('mejs.mute-toggle');
mejs.MepDefaults.allyVolumeControlText = mejs.i18n.t('mejs.volume-help-text');
")
    file(WRITE ${TARGET_DIR}/mediaelement-${code}.js "${translation}")
endforeach()

foreach(f ${PLAYER_PICTURES})
    file(COPY_FILE ${player}/${f} ${TARGET_DIR}/${f})
endforeach()
foreach(f ${OWN_FILES})
    file(COPY_FILE ${SOURCE_DIR}/${f} ${TARGET_DIR}/${f})
endforeach()
# Copies keep their sources' times; the build compares against the lock file.
file(GLOB copied ${TARGET_DIR}/*)
file(TOUCH_NOCREATE ${copied})
