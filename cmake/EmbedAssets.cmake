# pondrik_embed_assets(TARGET <target> DIR <folder> FUNCTION <name> [DEPENDS <targets...>])
# Compiles every file below <folder> into <target>, Brotli-compressed, as the table returned by
#     const pondrik::EmbeddedAssets& <name>();   (declare it in the code that uses it)
# The table is regenerated when a file of the folder changes or a file is added or removed
# (re-run of CMake), or when one of DEPENDS (for instance the pages' build) has run.
function(pondrik_embed_assets)
    cmake_parse_arguments(ARG "" "TARGET;DIR;FUNCTION" "DEPENDS" ${ARGN})
    if(NOT TARGET pondrik-embed-assets)
        find_package(PkgConfig REQUIRED)
        pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
        pkg_check_modules(EMBED_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
        add_executable(pondrik-embed-assets "${PROJECT_SOURCE_DIR}/tools/embed-assets/embed_assets.cpp")
        target_link_libraries(pondrik-embed-assets PRIVATE PkgConfig::BROTLIENC PkgConfig::EMBED_GLIB)
        set_target_properties(pondrik-embed-assets PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools/embed-assets")
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${ARG_DIR}/*")
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${ARG_FUNCTION}_assets.cpp")
    add_custom_command(
        OUTPUT "${out}"
        COMMAND pondrik-embed-assets "${ARG_DIR}" "${out}" "${ARG_FUNCTION}"
        DEPENDS pondrik-embed-assets ${files} ${ARG_DEPENDS}
        COMMENT "Embedding ${ARG_DIR}"
        VERBATIM)
    target_sources(${ARG_TARGET} PRIVATE "${out}")
endfunction()
