# page.css and page.js as the C++ string constants page_css and page_js in
# generated/html_assets.inc, made again when either changes. A raw string
# holds them as they are; neither may hold the delimiter )asset".
set(html_assets_dir ${CMAKE_CURRENT_LIST_DIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${html_assets_dir}/page.css ${html_assets_dir}/page.js)
set(html_assets_cxx "// Made from host/viewer/html_assets by html_assets.cmake.\n")
foreach(asset css js)
  file(READ ${html_assets_dir}/page.${asset} text)
  string(FIND "${text}" ")asset\"" delimiter)
  if(NOT delimiter EQUAL -1)
    message(FATAL_ERROR "page.${asset} holds the delimiter )asset\"")
  endif()
  string(APPEND html_assets_cxx "constexpr char page_${asset}[] = R\"asset(${text})asset\";\n")
endforeach()
# Written as it is (no variables replaced), and copied only where it changed.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/html_assets.inc.new "${html_assets_cxx}")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/html_assets.inc.new ${CMAKE_CURRENT_BINARY_DIR}/generated/html_assets.inc
  COPYONLY)
