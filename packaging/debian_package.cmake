# The Debian package: cpack -G DEB in a Release tree makes
# mova_<version>_<arch>.deb from whatever the install() rules install, with
# the prefix /usr. Nothing here lists the installed files, so a part that
# brings its own install() rules is in the package without a change here.

# What Debian wants under /usr/share/doc/<package>; ordinary install rules,
# so a `cmake --install` tree has them too.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/mova RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/changelog DESTINATION share/doc/mova)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "mova contributors <mova@example.org>"
    CACHE STRING "Maintainer of the Debian package, as Name <address>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PIC programmers for a serial-port bit-bang circuit")
set(CPACK_PACKAGE_DESCRIPTION
    "movaf84 programs the PIC16F84, PIC16F84A, PIC16C84, PIC16F628A and
PIC16F648A, and mova509 the one-time-programmable PIC12C509 and PIC12C508
and the flash PIC12F509, through the simplest programmer circuit there is:
a few transistors and resistors on a serial port, whose modem-control lines
the programs drive bit by bit, or an FT232R USB cable in bit-bang mode.
They write, verify, read out, and erase or blank-check a chip.

A simulated programmer with simulated chips rehearses a run without
hardware, mova-vport runs programmer software against them on a virtual
serial port, every line change can be recorded as a VCD trace, and a sigrok
protocol decoder shows the programming commands of a trace or a capture.
The programs speak Japanese, and English under an English locale.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# gpasm assembles the programs' HEX files; sigrok shows a trace's commands.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gputils, sigrok-cli, pulseview")
# Manual pages and the changelog are compressed in the staged tree, as
# Debian keeps them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/compress_docs.cmake)

include(CPack)
