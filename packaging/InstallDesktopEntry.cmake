# Run by `cmake --install`: writes the desktop entry with the launcher's installed path, which is
# known only then (--prefix), and installs it. Set before it runs: QUILLON_DESKTOP_TEMPLATE,
# QUILLON_DESKTOP_WORK (a build folder for the written file), QUILLON_INSTALL_DIR.
set(launcher "${CMAKE_INSTALL_PREFIX}/${QUILLON_INSTALL_DIR}/loader")

# The Exec key of a freedesktop.org desktop entry: a program path holding a reserved character is
# quoted, and inside the quotes '"', '`', '$' and '\' take a backslash; every value then doubles
# its backslashes ("Possible value types", string). A plain path stays unquoted, as simple openers
# (xdg-open without a desktop session) take the Exec line's first word as it stands.
set(exec "${launcher}")
set(reserved "[ \t\n\"'\\\\><~|&;$*?#()`]")
if(launcher MATCHES "${reserved}")
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${launcher}")
  set(exec "\"${quoted}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\\" "\\\\" tryexec "${launcher}")

file(READ "${QUILLON_DESKTOP_TEMPLATE}" entry)
string(REPLACE "@QUILLON_DESKTOP_EXEC@" "${exec}" entry "${entry}")
string(REPLACE "@QUILLON_DESKTOP_TRYEXEC@" "${tryexec}" entry "${entry}")
file(WRITE "${QUILLON_DESKTOP_WORK}/quillon.desktop" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications"
     TYPE FILE FILES "${QUILLON_DESKTOP_WORK}/quillon.desktop")
