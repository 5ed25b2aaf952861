# Included right after project() in the sanitizer build trees that
# scripts/abuse makes (CMAKE_PROJECT_INCLUDE). The plug-in bundles leave the
# sanitizer runtime's symbols to the process that loads them (a sanitized
# test program, or the framework's LV2 helper, built sanitized in the same
# tree), so a module may keep undefined symbols even where its own link
# options forbid them.
set(CMAKE_CXX_CREATE_SHARED_MODULE
    "<CMAKE_CXX_COMPILER> <CMAKE_SHARED_MODULE_CXX_FLAGS> <LANGUAGE_COMPILE_FLAGS> <LINK_FLAGS> -Wl,-z,undefs <CMAKE_SHARED_MODULE_CREATE_CXX_FLAGS> -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")

