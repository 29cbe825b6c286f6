# The Debian package, made by `cpack -G DEB` in a build folder: quillon_<version>_amd64.deb holds
# what `cmake --install` puts under the prefix /usr, with the flat program folder (programs,
# their libraries, tessel.dat, loader.ini, licences) moved from /usr/bin to the private folder
# /usr/lib/<multiarch>/quillon (not one the dynamic linker searches, so no ldconfig script is
# needed); /usr/bin keeps links named quillon (the launcher, as the desktop entry starts it) and
# quillon-cli. Its dependencies
# are read from the shared libraries (dpkg-shlibdeps). No maintainer script: the desktop's
# caches are refreshed by the triggers of the packages that own them.
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR "Wrenfield")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Wrenfield Quillon team <quillon@wrenfield.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts PDF files to Word documents, text and JPEG images")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Quillon queues PDF files in a window and converts them, one after the other,\n"
  "into Word documents (.docx), UTF-16 text files or one JPEG image per page.\n"
  "It comes with quillon-cli, a command-line converter on the same engine.")
# The extended description (the summary above is its first line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.wrenfield.example/quillon")
# The Chinese interface needs CJK glyphs; scanned pages are read with Tesseract's English and
# Chinese models, and its script detection where no language is set (the library itself comes
# from the shared libraries' dependencies).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-noto-cjk | fonts-wqy-microhei, tesseract-ocr-eng, tesseract-ocr-chi-sim, tesseract-ocr-chi-tra, tesseract-ocr-osd")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# cpack installs what is built already (the shipped targets; `cmake --build build` builds them)
# instead of first building every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# The staged install is rearranged before it is packed (cmake/QuillonDebLayout.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/QuillonDebLayout.cmake)
set(CPACK_QUILLON_PROGRAM_DIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/quillon")
# Only what is installed; the build's own files stay out.
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
