# The pages (ui/) built into the build tree, for programs that embed them:
#     include("${PROJECT_SOURCE_DIR}/cmake/UiPages.cmake")
#     include("${PROJECT_SOURCE_DIR}/cmake/EmbedAssets.cmake")
#     if(PONDRIK_UI_PAGES_FOUND)
#         pondrik_embed_assets(TARGET <program> DIR "${PONDRIK_UI_DIST}" FUNCTION <name>
#             DEPENDS pondrik_ui_pages "${PONDRIK_UI_DIST}/index.html")
#     endif()
# The build runs ui/build.mjs with node whenever a source of the pages changes; it needs the npm
# packages (`npm ci` in ui/, which scripts/setup.sh runs). Without them PONDRIK_UI_PAGES_FOUND is
# false and a warning says what to do. index.html names every script by its content hash, so it
# changes whenever any page file does: depending on it is enough to re-embed; the target orders the
# build when the program lives in another directory than the first include of this file.
set(PONDRIK_UI_DIR "${PROJECT_SOURCE_DIR}/ui")
set(PONDRIK_UI_DIST "${CMAKE_BINARY_DIR}/ui/dist")
find_program(PONDRIK_NODE node)

if(PONDRIK_NODE AND EXISTS "${PONDRIK_UI_DIR}/node_modules/esbuild/package.json")
    set(PONDRIK_UI_PAGES_FOUND TRUE)
    # Every directory that includes this file sees the variables; the build itself exists once.
    if(TARGET pondrik_ui_pages)
        return()
    endif()
    file(GLOB_RECURSE ui_page_sources CONFIGURE_DEPENDS
        "${PONDRIK_UI_DIR}/src/*" "${PONDRIK_UI_DIR}/index.html" "${PONDRIK_UI_DIR}/styles.css")
    # The pages read the Linux applications' table where the categoriser keeps it.
    list(APPEND ui_page_sources "${PROJECT_SOURCE_DIR}/src/activity/linux_apps.json")
    # The statistics name the product website's host: the same build setting as the program's
    # (PONDRIK_WEBSITE_URL, src/CMakeLists.txt); empty keeps the built-in address on both sides.
    set(ui_build_settings "")
    if(NOT "$CACHE{PONDRIK_WEBSITE_URL}" STREQUAL "")
        list(APPEND ui_build_settings --website "$CACHE{PONDRIK_WEBSITE_URL}")
    endif()
    add_custom_command(
        OUTPUT "${PONDRIK_UI_DIST}/index.html"
        COMMAND "${PONDRIK_NODE}" build.mjs --outdir "${PONDRIK_UI_DIST}" ${ui_build_settings}
        WORKING_DIRECTORY "${PONDRIK_UI_DIR}"
        DEPENDS ${ui_page_sources} "${PONDRIK_UI_DIR}/build.mjs" "${PONDRIK_UI_DIR}/folders.mjs"
            "${PONDRIK_UI_DIR}/package-lock.json"
        COMMENT "Building the pages"
        VERBATIM)
    add_custom_target(pondrik_ui_pages DEPENDS "${PONDRIK_UI_DIST}/index.html")
else()
    set(PONDRIK_UI_PAGES_FOUND FALSE)
    message(WARNING "The pages cannot be built: run `npm ci` in ui/ (scripts/setup.sh does), "
                    "then re-run CMake.")
endif()
