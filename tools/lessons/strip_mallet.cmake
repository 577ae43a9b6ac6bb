# Writes a copy of an instrument's SVG without its mallet (the last group,
# after a comment naming the beater), for a lesson whose own hand holds the
# mallet: the drawing then shows one mallet, not two.
#   cmake -DIN=inst_jidor.svg -DOUT=inst_jidor_held.svg -P strip_mallet.cmake
file(READ "${IN}" svg)
string(REGEX MATCH "<!-- [a-z ]*beater -->" mark "${svg}")
if(NOT mark)
  message(FATAL_ERROR "${IN}: no comment naming its beater marks where the mallet is drawn")
endif()
string(FIND "${svg}" "${mark}" at)
string(SUBSTRING "${svg}" 0 ${at} kept)
file(WRITE "${OUT}" "${kept}</svg>\n")
