# The libraries compile their sources in batches (one translation unit per
# batch of PRAVENOR_LIB_UNITY_BATCH files), as the test programs do (see
# PravenorTest.cmake): every library file reads the same standard and
# framework headers and instantiates the same templates, and compiling them
# once per batch takes about a third of the time. CI builds the libraries
# twice (sanitizers with the fuzzer's coverage, release), so this is most of its cost.
# -DPRAVENOR_UNITY_LIBS=OFF compiles each file alone (quicker to rebuild
# while working on one file).
#
# A batch is one file to the compiler: file-local helpers (static, or in an
# anonymous namespace) of one library must have names of their own. Two of
# one name and the same parameters fail to compile; two of one name and
# different parameters become overloads, and a call may pick the other
# file's. Give such a helper a name that says what it is, or list its file
# in PRAVENOR_LIB_ALONE (compiled alone) when renaming would obscure it. The
# same holds for a file-wide `using namespace` and for a macro a file
# defines without #undef: both reach the files after it in the batch.
option(PRAVENOR_UNITY_LIBS "Compile the libraries in batches of source files" ON)
set(PRAVENOR_LIB_UNITY_BATCH 16 CACHE STRING "Source files per batch in a library")
# Files compiled alone: each entry is a path from the repository root or a
# pattern. The X11 headers (under the SDL back end too) define macros (None,
# KeyPress, Status, ...) that would reach the files after them. The window
# layer's controls each name their painting and style helpers alike (Paint,
# Style, Measure). The look files of the toolkit (themes, pane and tab
# looks, popup looks) join batches: a colour or size of one look is named
# after its look (kOffice2003ButtonSize). The registry and the INI files
# share the shape of their stores (Store, Change, FileIdentity); the file
# and INI services bring the system layer's ToUtf8/FromUtf8 into the global
# namespace, where platform/base/utf.h declares its own. The bars'
# keyboard file (IsKeyDown), the toolbar's style constants and the
# planner's HoldsText have namesakes in files of their library.
set(PRAVENOR_LIB_ALONE
  platform/controls/*.cpp
  platform/framework/filedlg_builtin.cpp
  platform/framework/fontdlg.cpp
  platform/system/files.cpp
  platform/system/profile.cpp
  platform/system/registry.cpp
  platform/window/activationwatch_x11.cpp
  platform/window/backend_sdl.cpp
  platform/window/backend_x11.cpp
  platform/window/sdl_library.cpp
  toolkit/commandbars/commandbar_keys.cpp
  toolkit/commandbars/comboboxlist.cpp
  toolkit/commandbars/dockbar.cpp
  toolkit/commandbars/toolbar.cpp
  toolkit/controls/datepickermonth.cpp
  toolkit/markup/markupshapes.cpp
  toolkit/markup/markuptext.cpp
  toolkit/markup/markuptextblock.cpp
  toolkit/report/reportpaintmanager_draw.cpp
  toolkit/ribbon/ribbonsystemtheme_parts.cpp
  app/mainframe/popupthemes.cpp
  app/views/planthings.cpp
  app/views/pravenorview.cpp)

# Libraries whose files share many file-local names (the ribbon's parts
# each name their helpers and sizes alike: RibbonOf, kIconSize, ...) keep
# batches of eight, in which those files do not meet.
set(PRAVENOR_LIB_SMALL_BATCHES tk_ribbon)

macro(pravenor_unity_libraries_begin)
  set(CMAKE_UNITY_BUILD ${PRAVENOR_UNITY_LIBS})
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${PRAVENOR_LIB_UNITY_BATCH})
  # A type in one file's anonymous namespace is fine; in a batch GCC takes
  # the file for a header and warns about it. For the libraries only: the
  # test programs add it themselves.
  get_directory_property(PRAVENOR_COMPILE_OPTIONS_BEFORE_LIBRARIES COMPILE_OPTIONS)
  if(PRAVENOR_UNITY_LIBS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  # The fuzz targets need the fuzzer's coverage in the code they drive: the
  # libraries only, the test programs and benchmarks link them as they are.
  if(PRAVENOR_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endmacro()

macro(pravenor_unity_libraries_end)
  foreach(pattern ${PRAVENOR_LIB_ALONE})
    get_filename_component(area ${pattern} DIRECTORY)
    if(NOT area IN_LIST PRAVENOR_AREAS)
      continue()
    endif()
    file(GLOB files ${CMAKE_SOURCE_DIR}/${pattern})
    if(NOT files)
      message(FATAL_ERROR "PRAVENOR_LIB_ALONE: ${pattern} names no file")
    endif()
    set_source_files_properties(${files} DIRECTORY ${CMAKE_SOURCE_DIR}/${area}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  foreach(library ${PRAVENOR_LIB_SMALL_BATCHES})
    if(TARGET ${library})
      set_target_properties(${library} PROPERTIES UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
  # The test programs and benchmarks choose for themselves.
  set(CMAKE_UNITY_BUILD OFF)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${PRAVENOR_COMPILE_OPTIONS_BEFORE_LIBRARIES}")
endmacro()
