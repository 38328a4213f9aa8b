# pondrik_embed_test_pages(TARGET <target> SOURCE_DIR <folder> | PAGES <file>... FUNCTION <name>
#                          [UI_SOURCES <file>...])
# Embeds the test pages of <folder> (or the page files named), with the pages' real script
# interface (ui/src/bridge/platform.js) and the named modules of ui/src (paths below it, such as
# pet/clip-player.js) under the same paths beside them, so that their own imports resolve, into
# <target> as the table returned by <name>() (see EmbedAssets.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/EmbedAssets.cmake")

function(pondrik_embed_test_pages)
    cmake_parse_arguments(ARG "" "TARGET;SOURCE_DIR;FUNCTION" "UI_SOURCES;PAGES" ${ARGN})
    set(pages "${CMAKE_CURRENT_BINARY_DIR}/pages")
    set(page_sources ${ARG_PAGES})
    if(ARG_SOURCE_DIR)
        file(GLOB page_sources CONFIGURE_DEPENDS "${ARG_SOURCE_DIR}/*")
    endif()
    foreach(src ${page_sources})
        get_filename_component(name "${src}" NAME)
        configure_file("${src}" "${pages}/${name}" COPYONLY)
    endforeach()
    foreach(name bridge/platform.js ${ARG_UI_SOURCES})
        configure_file("${PROJECT_SOURCE_DIR}/ui/src/${name}" "${pages}/${name}" COPYONLY)
    endforeach()
    pondrik_embed_assets(TARGET ${ARG_TARGET} DIR "${pages}" FUNCTION ${ARG_FUNCTION})
endfunction()

# pondrik_add_program_probe(<target> PAGES <file>...): the program itself with the given pages in
# place of its own, beside pondrik so that it finds the same resource folder and helper programs.
function(pondrik_add_program_probe target)
    cmake_parse_arguments(ARG "" "" "PAGES" ${ARGN})
    file(GLOB program_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/program/*.cpp")
    add_executable(${target} "${PROJECT_SOURCE_DIR}/src/main.cpp" ${program_sources})
    target_link_libraries(${target} PRIVATE pondrik_core pondrik_platform)
    pondrik_embed_test_pages(TARGET ${target} PAGES ${ARG_PAGES} FUNCTION pondrik_pages)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:pondrik>")
endfunction()
