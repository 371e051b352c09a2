# The warning set every target of the project is built with.
function(exceptionlog_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
