# Writes Quillet's application-menu entry from resources/desktop/quillet.desktop.in.
#
# Included at configure time (the copy in the build tree that tests read) and run again by
# `cmake --install` with the prefix of that install, so the entry always names the program the
# install put in place:
#   quillet_write_desktop_entry(<template> <program path> <output file>)
# The Exec value quotes the path by the Desktop Entry rules, so any install prefix works.
function(quillet_write_desktop_entry template program output)
  set(path "${program}")
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  string(REPLACE "`" "\\`" path "${path}")
  string(REPLACE "$" "\\$" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  # The value is also a desktop-entry string, which escapes its backslashes once more.
  string(REPLACE "\\" "\\\\" QUILLET_DESKTOP_EXEC "\"${path}\"")
  configure_file("${template}" "${output}" @ONLY)
endfunction()

# At install time the install code sets QUILLET_DESKTOP_TEMPLATE, QUILLET_BINDIR and QUILLET_DATADIR.
if(DEFINED QUILLET_DESKTOP_TEMPLATE)
  set(applications "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QUILLET_DATADIR}/applications")
  quillet_write_desktop_entry("${QUILLET_DESKTOP_TEMPLATE}" "${CMAKE_INSTALL_PREFIX}/${QUILLET_BINDIR}/quillet"
                              "${applications}/quillet.desktop")
  message(STATUS "Installing: ${applications}/quillet.desktop")
endif()
