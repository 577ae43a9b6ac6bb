# Makes the app's icon, a square SVG, from the logo: the logo's gradients
# and its drum (what lies between its "drum" and "name" comments), in a
# square around the drum. Run as: cmake -DLOGO=logo.svg -DOUT=tabuh.svg -P make_app_icon.cmake
file(READ "${LOGO}" logo)
string(FIND "${logo}" "<defs>" defs_start)
string(FIND "${logo}" "</defs>" defs_end)
string(FIND "${logo}" "<!-- drum -->" drum_start)
string(FIND "${logo}" "<!-- name -->" drum_end)
if(defs_start LESS 0 OR defs_end LESS defs_start OR drum_start LESS defs_end OR drum_end LESS drum_start)
  message(FATAL_ERROR "${LOGO}: the icon takes the logo's <defs> and the part between its <!-- drum --> and "
    "<!-- name --> comments, and finds them no longer")
endif()
math(EXPR defs_len "${defs_end} + 7 - ${defs_start}")
math(EXPR drum_len "${drum_end} - ${drum_start}")
string(SUBSTRING "${logo}" ${defs_start} ${defs_len} defs)
string(SUBSTRING "${logo}" ${drum_start} ${drum_len} drum)
# The drum is centred at (58, 60) with a radius of 50 and a 3.5 wide outline.
file(WRITE "${OUT}" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!-- The Tabuh app's icon: the drum of its logo. Made by the build from assets/pictures/logo.svg. -->
<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"4 6 108 108\">
  ${defs}
  ${drum}</svg>
")
