# Strict build flags shared by every target of ours.
function(quillet_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_FOREACH QT_NO_CAST_FROM_BYTEARRAY
                                               QT_USE_QSTRINGBUILDER)
endfunction()
