# SPDX-License-Identifier: GPL-3.0-or-later
# debian/changelog names the release again, in Debian's own form: its top
# entry must be this version, dated this day, or the Debian package would
# carry another version or date than the game it holds. A tree without
# debian/ has nothing to check.
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
if(EXISTS ${changelog})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
    file(STRINGS ${changelog} top LIMIT_COUNT 1)
    # [epoch:]upstream[-revision]: the upstream part is the game's version.
    string(REGEX REPLACE "^[^ ]+ \\(([0-9]+:)?([^)-]+)(-[^)]*)?\\).*" "\\2" changelog_version "${top}")
    # The entry's trailer: " -- maker <address>  Tue, 22 Dec 2026 09:05:00 +0000".
    file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(changelog_date "")
    if(trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(day ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_3})
        list(FIND months ${CMAKE_MATCH_2} month)
        if(month GREATER_EQUAL 0)
            math(EXPR month "${month} + 1")
            string(LENGTH ${day} length)
            if(length EQUAL 1)
                set(day 0${day})
            endif()
            if(month LESS 10)
                set(month 0${month})
            endif()
            set(changelog_date ${year}-${month}-${day})
        endif()
    endif()
    if(NOT changelog_version STREQUAL THOK_VERSION_TEXT OR NOT changelog_date STREQUAL THOK_RELEASE_DATE)
        message(FATAL_ERROR "debian/changelog's top entry is version '${changelog_version}' of "
                            "'${changelog_date}'; the project's release is ${THOK_VERSION_TEXT} of "
                            "${THOK_RELEASE_DATE} (CMakeLists.txt): the two must agree")
    endif()
endif()
