# Warnings for our own targets (JUCE's sources are compiled without them).
function(plenna_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
