# The warnings every target of the project is built with, as an interface
# target that each of them links privately (so nothing outside the project,
# and no user of a library, gets them).  ZERATH_WERROR makes them errors, as
# the CI build does.
option(ZERATH_WERROR "Treat the project's warnings as errors" OFF)
add_library(zerath_warnings INTERFACE)
target_compile_options(zerath_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${ZERATH_WERROR}>:-Werror>)
