# SPDX-License-Identifier: GPL-3.0-or-later
# Everything the Windows build adds to the game, in one place, included by
# the top-level CMakeLists.txt once the targets exist: the executable's icon
# and version, the one folder a Windows program is installed as, and the
# installer and the portable zip that cpack makes of it.

# The fly's icon and the version in the executable's resources. Qt gives the
# window the icon named IDI_ICON1 too.
# A cross build takes a host build of the icon maker (tools/CMakeLists.txt).
if(CMAKE_CROSSCOMPILING)
    set(make_icons ${THOK_MAKE_ICONS})
else()
    set(make_icons thok-make-icons)
endif()
set(fly ${THOK_FLY_BMP})
set(ico ${PROJECT_BINARY_DIR}/app/thok-the-fly.ico)
add_custom_command(
    OUTPUT ${ico}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/app
    COMMAND ${make_icons} ${fly} ${ico} ${THOK_WINDOWS_ICON_SIZES}
    DEPENDS ${make_icons} ${fly}
    COMMENT "Making the Windows icon from the fly")
add_custom_target(thok-windows-icon DEPENDS ${ico})
string(REPLACE "." "," THOK_VERSION_COMMAS ${PROJECT_VERSION})
set(rc ${PROJECT_BINARY_DIR}/app/thok-the-fly.rc)
configure_file(${PROJECT_SOURCE_DIR}/app/windows/thok-the-fly.rc.in ${rc} @ONLY)
target_sources(thok-the-fly PRIVATE ${rc})
set_source_files_properties(${rc} TARGET_DIRECTORY thok-the-fly PROPERTIES OBJECT_DEPENDS ${ico})
add_dependencies(thok-the-fly thok-windows-icon)

# Everything in one folder, the way a Windows program is installed, with the
# game's licence and the licence of the face it carries (window/faces: the
# Liberation Fonts licence, and the GNU GPL version 2 it refers to).
install(TARGETS thok-the-fly RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
install(FILES ${THOK_FACES_DIR}/LICENSE DESTINATION . RENAME LiberationSansNarrow-License.txt)
install(FILES ${THOK_FACES_DIR}/GPL-2 DESTINATION . RENAME LiberationSansNarrow-GPL-2.txt)
if(CMAKE_CROSSCOMPILING)
    # No windeployqt here: install the libraries and plugins that the game
    # loads, by name, and the MinGW runtime they all need. Debian's Qt makes
    # no targets of its plugins unless asked for each (its source turns
    # QT_SKIP_AUTO_PLUGIN_INCLUSION on). Qt 6.8 has the windowsvista style,
    # and the windows11 one, in the plugin of the modern Windows styles.
    find_package(Qt6QWindowsIntegrationPlugin CONFIG REQUIRED PATHS ${Qt6Gui_DIR} NO_DEFAULT_PATH)
    find_package(Qt6QModernWindowsStylePlugin CONFIG REQUIRED PATHS ${Qt6Widgets_DIR} NO_DEFAULT_PATH)
    install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION .)
    install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
    install(FILES $<TARGET_FILE:Qt6::QModernWindowsStylePlugin> DESTINATION styles)
    # The runtime comes with its debugging information: a stripped copy is a
    # tenth of the size. The suites under Wine take it from app/runtime.
    set(runtimes "")
    foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
            message(FATAL_ERROR "the compiler does not know ${runtime}")
        endif()
        set(stripped ${PROJECT_BINARY_DIR}/app/runtime/${runtime})
        add_custom_command(
            OUTPUT ${stripped}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/app/runtime
            COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${stripped} ${path}
            DEPENDS ${path})
        list(APPEND runtimes ${stripped})
    endforeach()
    add_custom_target(thok-runtime ALL DEPENDS ${runtimes})
    install(FILES ${runtimes} DESTINATION .)
else()
    # Copies the Qt libraries and plugins the game needs beside it.
    qt_generate_deploy_app_script(TARGET thok-the-fly FILENAME_VARIABLE deploy_script
                                  NO_UNSUPPORTED_PLATFORM_ERROR)
    install(SCRIPT ${deploy_script})
endif()

# An installer and a portable zip: cpack in the build folder.
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_PACKAGE_FILE_NAME ${THOK_WINDOWS_PACKAGE_FILE_NAME})
set(CPACK_PACKAGE_VENDOR "Thok the fly developers")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_EXECUTABLES thok-the-fly "${PROJECT_DESCRIPTION}")
# The installer shows the game's licence before it installs.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_PACKAGE_NAME "${PROJECT_DESCRIPTION}")
set(CPACK_NSIS_DISPLAY_NAME "${PROJECT_DESCRIPTION} ${THOK_VERSION_TEXT}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME thok-the-fly.exe)
set(CPACK_NSIS_MUI_ICON ${ico})
set(CPACK_NSIS_MUI_UNIICON ${ico})
# The uninstaller removes the installer's key and then the vendor's, if
# empty: nothing of the game stays in the registry.
set(registry_key "Software\\\\${CPACK_PACKAGE_VENDOR}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "DeleteRegKey SHCTX \\\"${registry_key}\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\\\"
DeleteRegKey /ifempty SHCTX \\\"${registry_key}\\\"")
# Debian's makensis makes 32-bit installers unless told otherwise.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The installer's name says what it is: ...-win64-setup.exe.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackWindows.cmake)
