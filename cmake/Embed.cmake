# kolv2_embed(TARGET name FILES a.jpg b.png ...): compiles the files into `name`, a static
# library with one function, kolv2::assets::Find("a.jpg"), that returns their bytes.
function(kolv2_embed)
  cmake_parse_arguments(EMB "" "TARGET" "FILES" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${EMB_TARGET}.cpp")
  string(JOIN "|" joined ${EMB_FILES})
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DFILES=${joined}" -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake"
    DEPENDS ${EMB_FILES} "${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake"
    COMMENT "Embedding ${EMB_TARGET}"
    VERBATIM)
  add_library(${EMB_TARGET} STATIC "${out}")
  target_include_directories(${EMB_TARGET} PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()
