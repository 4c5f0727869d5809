# Installs the build into PREFIX and checks what a desktop and the game need from it.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()

set(expected bin/velmora share/velmora/assets/manifest.json share/applications/com.velmora.desktop
  share/metainfo/com.velmora.metainfo.xml)
if(HAVE_ICON)
  list(APPEND expected share/icons/hicolor/256x256/apps/com.velmora.png)
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()

file(READ ${PREFIX}/share/applications/com.velmora.desktop entry)
foreach(line "Exec=velmora" "Icon=com.velmora" "Type=Application")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the .desktop file has no '${line}'")
  endif()
endforeach()
if(HAVE_ICON)
  file(READ ${PREFIX}/share/icons/hicolor/256x256/apps/com.velmora.png head LIMIT 8 HEX)
  if(NOT head STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "the icon is not a PNG (starts ${head})")
  endif()
endif()

# The installed game, started headless from the prefix, with its own save file.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    ${EMULATOR} ${PREFIX}/bin/velmora --headless --frames 30 --quiet-frame-log --store ${PREFIX}/store.sqlite
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game ended with ${rc}:\n${out}")
endif()
string(FIND "${out}" "content from ${PREFIX}/share/velmora/assets" at)
if(at LESS 0)
  message(FATAL_ERROR "the installed game did not use the installed content:\n${out}")
endif()
string(FIND "${out}" "ran 30 frames headless" at)
if(at LESS 0)
  message(FATAL_ERROR "the installed game did not run its frames:\n${out}")
endif()
