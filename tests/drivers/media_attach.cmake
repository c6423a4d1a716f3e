# media_attach PROJECT ZONE FILE: attaches a media file to a zone of a
# presentation project file through the attach rules and prints the
# conversion request of the format check.
vellumo_add_driver(media_attach SOURCES ../media/media_attach.cpp
    LIBS vellumo_media_core vellumo_presentation_project_core Qt6::Gui)
target_include_directories(media_attach PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../common)
