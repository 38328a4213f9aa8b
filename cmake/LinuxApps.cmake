# The table of applications under their Linux identifiers (src/activity/linux_apps.json), which the
# pages read as it stands, as C++ arrays for the categoriser:
#     pondrik_linux_apps(<json> <header>)
# writes <header> when CMake runs, and CMake runs again when the JSON changes. In namespace
# pondrik::linux_apps, for each group (coding, video-conference, browser, ...) in CamelCase:
# k<Group> (ids matched as part of an identifier) and k<Group>WholeIds; and kSiteBrowsers. A group
# not listed here, or an id that is not lower-case letters, digits, '.', '_' and '-', fails.
set(PONDRIK_LINUX_APP_GROUPS
    coding writing reading video-conference work-chat personal-chat email social browser)

function(pondrik_linux_apps_array name ids out)
    list(LENGTH ids size)
    set(text "inline constexpr std::array<std::string_view, ${size}> ${name} = {")
    foreach(id IN LISTS ids)
        string(APPEND text "\n    \"${id}\",")
    endforeach()
    set(${out} "${${out}}${text}\n};\n" PARENT_SCOPE)
endfunction()

function(pondrik_linux_apps json header)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json}")
    file(READ "${json}" table)
    foreach(group IN LISTS PONDRIK_LINUX_APP_GROUPS)
        set(part_${group} "")
        set(whole_${group} "")
    endforeach()

    string(JSON count LENGTH "${table}" apps)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON id GET "${table}" apps ${index} id)
        string(JSON group GET "${table}" apps ${index} group)
        string(JSON whole ERROR_VARIABLE no_whole GET "${table}" apps ${index} whole)
        if(NOT id MATCHES "^[a-z0-9._-]+$")
            message(FATAL_ERROR "${json}: \"${id}\" is not a lower-case identifier")
        endif()
        if(NOT group IN_LIST PONDRIK_LINUX_APP_GROUPS)
            message(FATAL_ERROR "${json}: ${id}: no group \"${group}\" (cmake/LinuxApps.cmake)")
        endif()
        if(whole)
            list(APPEND whole_${group} "${id}")
        else()
            list(APPEND part_${group} "${id}")
        endif()
    endforeach()

    set(body "")
    foreach(group IN LISTS PONDRIK_LINUX_APP_GROUPS)
        string(REPLACE "-" ";" words "${group}")
        set(camel "")
        foreach(word IN LISTS words)
            string(SUBSTRING "${word}" 0 1 first)
            string(SUBSTRING "${word}" 1 -1 rest)
            string(TOUPPER "${first}" first)
            string(APPEND camel "${first}${rest}")
        endforeach()
        pondrik_linux_apps_array("k${camel}" "${part_${group}}" body)
        pondrik_linux_apps_array("k${camel}WholeIds" "${whole_${group}}" body)
    endforeach()

    set(browsers "")
    string(JSON count LENGTH "${table}" site_browsers)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON id GET "${table}" site_browsers ${index})
        if(NOT id MATCHES "^[a-z0-9._-]+$")
            message(FATAL_ERROR "${json}: \"${id}\" is not a lower-case identifier")
        endif()
        list(APPEND browsers "${id}")
    endforeach()
    pondrik_linux_apps_array(kSiteBrowsers "${browsers}" body)

    file(CONFIGURE OUTPUT "${header}" @ONLY CONTENT
"// Generated from src/activity/linux_apps.json by cmake/LinuxApps.cmake: edit the JSON.
#pragma once

#include <array>
#include <string_view>

namespace pondrik::linux_apps {

${body}
}  // namespace pondrik::linux_apps
")
endfunction()
