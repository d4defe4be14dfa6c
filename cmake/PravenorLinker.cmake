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

# Programs carry their own copy of the C++ runtime: at start the loader then
# maps two libraries fewer and resolves the runtime's thousands of symbols at
# link time (an empty start of the program: about 3 % fewer instructions and
# 15 % fewer page faults). The sanitizers bring their own runtime and keep the
# shared one. -DPRAVENOR_STATIC_CXX_RUNTIME=OFF links it shared.
option(PRAVENOR_STATIC_CXX_RUNTIME "Link the C++ runtime into each program" ON)
if(PRAVENOR_STATIC_CXX_RUNTIME AND NOT PRAVENOR_SANITIZE)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-static-libstdc++" PRAVENOR_HAVE_STATIC_LIBSTDCXX)
  if(PRAVENOR_HAVE_STATIC_LIBSTDCXX)
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-static-libstdc++;-static-libgcc>")
  endif()
endif()
