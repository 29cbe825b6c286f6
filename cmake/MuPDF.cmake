# MuPDF as Debian 12 ships it (libmupdf-dev): two static archives, libmupdf.a and its bundled
# third-party code libmupdf-third.a, which need the shared libraries Debian builds MuPDF against.
# One imported target, MuPDF::MuPDF, carries the archives in link order with those libraries, so
# every target that links MuPDF (folium and the image test built from its sources) links the
# same set, and the archives are found where the system keeps them rather than at a fixed path.
# FreeType's headers come with it: folium reads the fonts MuPDF has loaded.
find_library(MUPDF_LIBRARY NAMES libmupdf.a REQUIRED)
find_library(MUPDF_THIRD_LIBRARY NAMES libmupdf-third.a REQUIRED)
find_path(MUPDF_INCLUDE_DIR mupdf/fitz.h REQUIRED)
if(WIN32)
  # The cross build (scripts/windows-deps.sh) has MuPDF's own third-party code, FreeType with it,
  # inside libmupdf-third.a; only libjpeg-turbo and zlib are apart.
  find_path(MUPDF_FREETYPE_INCLUDE_DIR ft2build.h PATH_SUFFIXES freetype2 REQUIRED)
  set(MUPDF_INCLUDE_DIRS ${MUPDF_INCLUDE_DIR} ${MUPDF_FREETYPE_INCLUDE_DIR})
  set(MUPDF_LINK_LIBRARIES ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY} jpeg z)
else()
  find_package(Freetype REQUIRED)
  set(MUPDF_INCLUDE_DIRS ${MUPDF_INCLUDE_DIR})
  # Debian's HarfBuzz has no development link for the soname MuPDF was built with.
  set(MUPDF_LINK_LIBRARIES ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY}
    mujs gumbo openjp2 jbig2dec -l:libharfbuzz.so.0 jpeg Freetype::Freetype z m)
endif()

add_library(MuPDF::MuPDF INTERFACE IMPORTED)
set_target_properties(MuPDF::MuPDF PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${MUPDF_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "${MUPDF_LINK_LIBRARIES}")
