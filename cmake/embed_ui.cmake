# The front end, compiled into the programs: every file of the Vite build (ui/dist) is
# brotli-compressed at build time and linked in as target tovrin_ui_assets; the lookup lives in
# src/app/embedded_assets.hpp. Build the front end first (npm run build in ui/); a missing
# ui/dist embeds nothing, and the window then shows a short notice instead of the page.
set(TOVRIN_UI_DIST "${CMAKE_SOURCE_DIR}/ui/dist" CACHE PATH "The front end's build output to embed")

add_executable(tovrin_embed_ui ${CMAKE_SOURCE_DIR}/cmake/embed_ui_tool.cpp)
target_compile_options(tovrin_embed_ui PRIVATE ${TOVRIN_WARNINGS})
target_link_libraries(tovrin_embed_ui PRIVATE PkgConfig::BROTLI)
if(TOVRIN_SANITIZE)
  # A build tool: no need to run it instrumented (that only makes every build slower).
  target_compile_options(tovrin_embed_ui PRIVATE -fno-sanitize=all)
  target_link_options(tovrin_embed_ui PRIVATE -fno-sanitize=all)
endif()

set(TOVRIN_UI_GENERATED "${CMAKE_BINARY_DIR}/ui_assets/embedded_ui_files.cpp")
add_custom_target(tovrin_ui_embed
  COMMAND tovrin_embed_ui "${TOVRIN_UI_DIST}" "${CMAKE_BINARY_DIR}/ui_assets"
  BYPRODUCTS "${TOVRIN_UI_GENERATED}"
  COMMENT "Embedding the front end from ${TOVRIN_UI_DIST}"
  VERBATIM)

add_library(tovrin_ui_assets OBJECT "${TOVRIN_UI_GENERATED}")
add_dependencies(tovrin_ui_assets tovrin_ui_embed)
target_include_directories(tovrin_ui_assets PRIVATE ${CMAKE_SOURCE_DIR}/src)
