# The on-screen keyboard loads its Shift pictures by bare file name, from the
# current directory; the build puts them next to the executable so that the
# program finds them when started from there.
set(TOLVENAR_SHIFT_PICTURES SmallUpArrow.bmp SmallDownArrow.bmp GreenUpArrow.bmp GreenDownArrow.bmp)
set(TOLVENAR_SHIFT_PICTURE_COPIES)
foreach(picture ${TOLVENAR_SHIFT_PICTURES})
  set(source ${CMAKE_SOURCE_DIR}/src/prompts/pictures/${picture})
  set(copy ${CMAKE_BINARY_DIR}/${picture})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${copy}
    DEPENDS ${source}
    COMMENT "Copying ${picture}")
  list(APPEND TOLVENAR_SHIFT_PICTURE_COPIES ${copy})
endforeach()
add_custom_target(tolvenar_shift_pictures ALL DEPENDS ${TOLVENAR_SHIFT_PICTURE_COPIES})
add_dependencies(tolvenar tolvenar_shift_pictures)
