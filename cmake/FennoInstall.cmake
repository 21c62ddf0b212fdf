# Install layout of the three programs with their desktop integration, and the CPack DEB package.
include(GNUInstallDirs)

set(FENNO_DESKTOP_ID org.fenno.Fenno)
set(FENNO_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

# fenno-cli and fenno-sim install themselves from tools/; the GUI is only there when it is built.
if(TARGET fenno)
  install(TARGETS fenno RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${FENNO_PACKAGING_DIR}/${FENNO_DESKTOP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${FENNO_PACKAGING_DIR}/${FENNO_DESKTOP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${FENNO_PACKAGING_DIR}/${FENNO_DESKTOP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# udev reads rules from both /usr/lib and /usr/local/lib, so the rule stays under the prefix
# (never LIBDIR: the multiarch triplet would hide it from udev).
set(FENNO_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING "Where the hidraw access rule goes")
install(FILES ${FENNO_PACKAGING_DIR}/70-fenno.rules DESTINATION ${FENNO_UDEV_RULES_DIR})

# fenno-bridge as a service: a unit template per configuration file, and an example file.
set(FENNO_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING "Where the fenno-bridge unit goes")
set(FENNO_BIN_DIR ${CMAKE_INSTALL_FULL_BINDIR})
set(FENNO_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
configure_file(${FENNO_PACKAGING_DIR}/fenno-bridge@.service.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/fenno-bridge@.service @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/fenno-bridge@.service
        DESTINATION ${FENNO_SYSTEMD_UNIT_DIR})
install(FILES ${FENNO_PACKAGING_DIR}/fenno-bridge-example.json ${CMAKE_CURRENT_SOURCE_DIR}/docs/bridge.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian wants the changelog and manual pages gzipped without a timestamp, so that rebuilds give
# the same bytes.
function(fenno_gzip source result)
  get_filename_component(name ${source} NAME)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${out} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${source}")
  endif()
  set(${result} ${out} PARENT_SCOPE)
endfunction()

fenno_gzip(${FENNO_PACKAGING_DIR}/changelog fenno_changelog_gz)
install(FILES ${FENNO_PACKAGING_DIR}/copyright ${fenno_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(fenno_manuals fenno-cli fenno-sim)
if(TARGET fenno)
  list(APPEND fenno_manuals fenno)
endif()
foreach(program ${fenno_manuals})
  fenno_gzip(${FENNO_PACKAGING_DIR}/man/${program}.1 fenno_manual_gz)
  install(FILES ${fenno_manual_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fenno)
set(CPACK_PACKAGE_VENDOR "Fenno developers")
set(CPACK_PACKAGE_CONTACT "Fenno developers <dev@fenno.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tune and control DSP amplifiers over USB or TCP")
# Debian wants the extended description in lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Fenno talks to one karaoke or home-theatre DSP amplifier over USB HID or
TCP, reads its whole parameter memory, shows it in graphical editors and sends
every change the moment it is made. The package holds the Qt desktop
application (fenno), a command-line tool for scripting and provisioning
(fenno-cli) and a simulated amplifier (fenno-sim), plus a udev rule that lets
the logged-in user open the amplifier's USB interface.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a platform plugin Qt cannot open a window; the font carries the Chinese captions.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
# The bridge needs a broker somewhere, not necessarily on this machine.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mosquitto")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${FENNO_PACKAGING_DIR}/postinst ${FENNO_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
