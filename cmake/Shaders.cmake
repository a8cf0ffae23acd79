# The GLSL files under src/platform/render/shaders/ compiled into the program as text, so the
# native and the browser builds draw with the same files and nothing is read at run time.
#   include(cmake/Shaders.cmake) then parkline_embed_shaders(<target> <source root>)
# Run as a script (cmake -P) it writes the table: -DOUT=file.cpp -DFILES=a;b;c

if(CMAKE_SCRIPT_MODE_FILE)
  set(text "// Made by cmake/Shaders.cmake from src/platform/render/shaders/.\n#include \"platform/render/ShaderLibrary.h\"\n\nnamespace pk {\n\nconst ShaderFile kShaderFiles[] = {\n")
  set(count 0)
  foreach(file ${FILES})
    get_filename_component(name "${file}" NAME)
    file(READ "${file}" body)
    string(FIND "${body}" ")glsl\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} holds the text that ends the embedded string: )glsl\"")
    endif()
    string(APPEND text "    {\"${name}\", R\"glsl(${body})glsl\"},\n")
    math(EXPR count "${count} + 1")
  endforeach()
  string(APPEND text "};\nconst int kShaderFileCount = ${count};\n\n}  // namespace pk\n")
  # Written only when it changed, so an unchanged shader set rebuilds nothing.
  file(WRITE "${OUT}.new" "${text}")
  file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.new")
  return()
endif()

set(PARKLINE_SHADERS_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(parkline_embed_shaders target root)
  file(GLOB shader_files CONFIGURE_DEPENDS ${root}/src/platform/render/shaders/*.vert ${root}/src/platform/render/shaders/*.frag
       ${root}/src/platform/render/shaders/*.glsl)
  list(SORT shader_files)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/ShaderFiles.cpp)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DFILES=${shader_files}" -P ${PARKLINE_SHADERS_SCRIPT}
                     DEPENDS ${shader_files} ${PARKLINE_SHADERS_SCRIPT}
                     COMMENT "Embedding the shaders"
                     VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
