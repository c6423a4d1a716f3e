# cutout_tool fill|colour|polygon IN OUT ...: runs one cut-out tool on a picture file.
vellumo_add_driver(cutout_tool SOURCES ../presentation/zonetools/cutout_tool.cpp LIBS vellumo_cutout_core)
