# Installs the app's fonts as links to the system's font files (Debian:
# fonts-dejavu-core), made when the install runs, for the prefix it
# installs to: relative where the link and the font lie in the same top
# folder (/usr), as Debian's policy wants, absolute otherwise.
# Takes TABUH_FONTS (the system's font files) and TABUH_FONT_DIR (where the
# links go, relative to the install prefix or absolute).
if(IS_ABSOLUTE "${TABUH_FONT_DIR}")
  set(dir "${TABUH_FONT_DIR}")
else()
  set(dir "${CMAKE_INSTALL_PREFIX}/${TABUH_FONT_DIR}")
endif()
set(dest "$ENV{DESTDIR}${dir}")
file(MAKE_DIRECTORY "${dest}")
string(REGEX MATCH "^/[^/]+" dir_top "${dir}")
foreach(found IN LISTS TABUH_FONTS)
  get_filename_component(name "${found}" NAME)
  string(REGEX MATCH "^/[^/]+" font_top "${found}")
  if(font_top STREQUAL dir_top)
    file(RELATIVE_PATH target "${dir}" "${found}")
  else()
    set(target "${found}")
  endif()
  message(STATUS "Installing: ${dest}/${name} -> ${target}")
  file(CREATE_LINK "${target}" "${dest}/${name}" SYMBOLIC)
endforeach()
