# cutout_tool fill|colour|polygon IN OUT ...: runs one cut-out tool on a picture file.
vellumo_add_driver(cutout_tool SOURCES ../presentation/zonetools/cutout_tool.cpp LIBS vellumo_cutout_core)
# cutout_editor PICTURE [OUTLINE]: the cut-out editor window on a picture file,
# in a working folder of its own; tells on stderr how long each picture
# change took after the input that asked for it.
if(TARGET vellumo_cutout_ui)
    vellumo_add_driver(cutout_editor SOURCES ../presentation/zonetools/ui/cutout_editor.cpp LIBS vellumo_cutout_ui)
endif()
