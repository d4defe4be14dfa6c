# Links with lld when the compiler can use it (scripts/setup installs it):
# the test programs and benchmarks are large sanitized executables, and the
# default linker takes about twice lld's CPU time for each. Without lld the
# build links with the default linker as before.
# -DPRAVENOR_LINKER=default keeps the default linker.
set(PRAVENOR_LINKER "lld" CACHE STRING "Linker to ask the compiler for (lld or default)")
if(PRAVENOR_LINKER STREQUAL "lld")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" PRAVENOR_HAVE_LLD)
  if(PRAVENOR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    message(STATUS "lld not found: linking with the default linker")
  endif()
endif()

# Outside sanitizer builds, programs are linked at a fixed address and carry
# their own copy of the C++ runtime: at start the loader then maps two
# libraries fewer, resolves the runtime's symbols at link time and patches no
# addresses in the program (an empty start of the program: about 3 % fewer
# instructions and 90 fewer page faults; either change alone saves little).
# The sanitizers bring their own runtime and keep the defaults.
# -DPRAVENOR_FIXED_PROGRAMS=OFF keeps the defaults everywhere.
option(PRAVENOR_FIXED_PROGRAMS "Link programs position-dependent with the C++ runtime inside" ON)
if(PRAVENOR_FIXED_PROGRAMS AND NOT PRAVENOR_SANITIZE)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-no-pie" PRAVENOR_HAVE_NO_PIE)
  check_linker_flag(CXX "-static-libstdc++" PRAVENOR_HAVE_STATIC_LIBSTDCXX)
  if(PRAVENOR_HAVE_NO_PIE AND PRAVENOR_HAVE_STATIC_LIBSTDCXX)
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie;-static-libstdc++;-static-libgcc>")
  endif()
endif()
