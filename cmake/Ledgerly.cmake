# Build options of the whole tree.
option(LEDGERLY_WERROR "Treat compiler warnings as errors" OFF)
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
  set(LEDGERLY_WERROR ON CACHE BOOL "Treat compiler warnings as errors" FORCE)
endif()
if(LEDGERLY_WERROR)
  add_compile_options(-Werror)
endif()

# Every test program links the libraries statically; compressed debug sections
# keep a build folder at about a third of its size.
add_link_options(-Wl,--compress-debug-sections=zlib)

# Some 200 test programs are linked: a faster linker from Debian (mold, else
# lld; scripts/deps.sh installs lld) where one is installed, the system's
# otherwise.
set(LEDGERLY_LINKER "auto" CACHE STRING "Linker: auto (mold, lld or the default), mold, lld, bfd or gold")
include(CheckLinkerFlag)
set(_ledgerly_linkers ${LEDGERLY_LINKER})
if(LEDGERLY_LINKER STREQUAL "auto")
  set(_ledgerly_linkers mold lld)
endif()
foreach(ld IN LISTS _ledgerly_linkers)
  check_linker_flag(CXX -fuse-ld=${ld} LEDGERLY_LINKER_${ld})
  if(LEDGERLY_LINKER_${ld})
    add_link_options(-fuse-ld=${ld})
    break()
  endif()
endforeach()

# Debug information stays in a .dwo file beside each object instead of being
# copied into every program that links it: a link reads and writes a fraction.
option(LEDGERLY_SPLIT_DWARF "Keep debug information in .dwo files beside the objects" ON)
if(LEDGERLY_SPLIT_DWARF AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-gsplit-dwarf)
endif()

# The test command keeps line tables only (-g1): backtraces still name file
# and line, and the libraries compile about a fifth faster. Other builds keep
# full debug information.
option(LEDGERLY_LINE_TABLES "Debug information: line tables only" OFF)
if(LEDGERLY_LINE_TABLES)
  add_compile_options(-g1)
endif()

option(LEDGERLY_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
if(LEDGERLY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Each library sees, besides the system headers, only its own folder and the
# folders of the libraries it links: its include path is a folder of the build
# tree holding one link to its source folder, and linking a library adds that
# library's folder. An include of a layer above fails to compile. A folder
# whose sub-folder "widgets" is a library of its own (foundation,
# platform/sheets) is shown entry by entry without it, so that the widget-free
# library cannot reach its widgets library's files either.
function(_ledgerly_include_view target scope)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" key "${rel}")
  set(view ${CMAKE_BINARY_DIR}/include/${key})
  get_filename_component(parent ${view}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/widgets/CMakeLists.txt)
    if(IS_SYMLINK ${view}/${rel})
      file(REMOVE ${view}/${rel})
    endif()
    file(MAKE_DIRECTORY ${view}/${rel})
    file(GLOB _entries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(e IN LISTS _entries)
      if(NOT e STREQUAL "widgets" AND NOT IS_SYMLINK ${view}/${rel}/${e})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${e} ${view}/${rel}/${e} SYMBOLIC)
      endif()
    endforeach()
  elseif(NOT IS_SYMLINK ${view}/${rel})
    if(IS_DIRECTORY ${view}/${rel})
      file(REMOVE_RECURSE ${view}/${rel})
    endif()
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${rel} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${view})
endfunction()

# A widget-free library finds, before Qt's own, a header for every name of Qt
# Widgets and Print Support that stops the compilation: <QtWidgets/QWidget>
# does not compile there even though Qt's include folder is on its path.
function(_ledgerly_widget_free target)
  set(stops ${CMAKE_BINARY_DIR}/include/_widget_free)
  get_property(done GLOBAL PROPERTY LEDGERLY_WIDGET_STOPS_WRITTEN)
  if(NOT done)
    foreach(qt Widgets PrintSupport OpenGLWidgets)
      if(NOT TARGET Qt6::${qt})
        continue()
      endif()
      get_target_property(dirs Qt6::${qt} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(d IN LISTS dirs)
        if(d MATCHES "/(Qt${qt})$" AND IS_DIRECTORY ${d})
          set(module ${CMAKE_MATCH_1})
          file(GLOB headers RELATIVE ${d} ${d}/*)
          foreach(h IN LISTS headers)
            if(NOT IS_DIRECTORY ${d}/${h} AND NOT EXISTS ${stops}/${module}/${h})
              file(WRITE ${stops}/${module}/${h}
                   "#error \"<${module}/${h}> is a widget header; this library is widget-free\"\n")
            endif()
          endforeach()
        endif()
      endforeach()
    endforeach()
    set_property(GLOBAL PROPERTY LEDGERLY_WIDGET_STOPS_WRITTEN TRUE)
  endif()
  target_include_directories(${target} BEFORE PRIVATE ${stops})
endfunction()

# Libraries compile in batches of eight files (CMake's unity build): the Qt
# and project headers, most of a file's compile time, are read once per batch
# instead of once per file. A file whose file-local names clash with those of
# another file of its library compiles on its own: it is listed in
# cmake/UnityExclusions.txt. LEDGERLY_UNITY=OFF compiles every file on its own.
option(LEDGERLY_UNITY "Compile each library's files in batches" ON)
if(LEDGERLY_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/UnityExclusions.txt _ledgerly_unity_skip REGEX "^[^#]")
function(_ledgerly_unity_exclusions sources)
  foreach(src IN LISTS sources)
    get_filename_component(_abs ${src} ABSOLUTE)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
    if(_rel IN_LIST _ledgerly_unity_skip)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# ledgerly_library(<target> [WIDGET_FREE] [SOURCES ...] [DEPS ...])
# One library per folder (foundation/ and platform/sheets/ are widget-free;
# their widgets/ folders are libraries of their own). A folder with no
# sources yet is an interface library so that its dependents can already
# name it.
# WIDGET_FREE libraries must not include a Qt Widgets or Print Support header;
# scripts/check_layers.sh checks that and the direction of every include.
function(ledgerly_library target)
  cmake_parse_arguments(ARG "WIDGET_FREE" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    _ledgerly_unity_exclusions("${ARG_SOURCES}")
    _ledgerly_include_view(${target} PUBLIC)
    if(ARG_WIDGET_FREE)
      _ledgerly_widget_free(${target})
    endif()
    # moc must run again when the globbed file list changes: a new header with
    # Q_OBJECT would otherwise go unnoticed until a clean build, because the
    # autogen step only tracks the files it already knows.
    set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(_old "")
    if(EXISTS ${_list_file})
      file(READ ${_list_file} _old)
    endif()
    if(NOT _old STREQUAL "${ARG_SOURCES}")
      file(WRITE ${_list_file} "${ARG_SOURCES}")
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    _ledgerly_include_view(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  # For the layer check: the library's files, its folder, whether it is
  # widget-free and the libraries it links.
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_files "")
  foreach(f IN LISTS ARG_SOURCES)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${f})
    list(APPEND _files ${_rel})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY LEDGERLY_LIBRARIES ${target})
  set_property(GLOBAL PROPERTY LEDGERLY_${target}_FOLDER ${_folder})
  set_property(GLOBAL PROPERTY LEDGERLY_${target}_FILES "${_files}")
  set_property(GLOBAL PROPERTY LEDGERLY_${target}_DEPS "${ARG_DEPS}")
  set_property(GLOBAL PROPERTY LEDGERLY_${target}_WIDGET_FREE ${ARG_WIDGET_FREE})
endfunction()

# ledgerly_executable(<target> SOURCES ... [DEPS ...])
# A program or build tool: sees its own folder and what it links.
function(ledgerly_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  _ledgerly_include_view(${target} PRIVATE)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
endfunction()

# Writes ${CMAKE_BINARY_DIR}/layers.txt for scripts/check_layers.sh, one line
# per fact:
#   library <target> <folder> <core|widgets>
#   file <target> <path>
#   may <target> <target it links, directly or not>
#   widgets-headers <folder of Qt Widgets or Print Support headers>
function(ledgerly_write_layers)
  get_property(libs GLOBAL PROPERTY LEDGERLY_LIBRARIES)
  set(out "")
  foreach(lib IN LISTS libs)
    get_property(folder GLOBAL PROPERTY LEDGERLY_${lib}_FOLDER)
    get_property(free GLOBAL PROPERTY LEDGERLY_${lib}_WIDGET_FREE)
    if(free)
      string(APPEND out "library ${lib} ${folder} core\n")
    else()
      string(APPEND out "library ${lib} ${folder} widgets\n")
    endif()
    get_property(files GLOBAL PROPERTY LEDGERLY_${lib}_FILES)
    foreach(f IN LISTS files)
      string(APPEND out "file ${lib} ${f}\n")
    endforeach()
    # Everything the library reaches through the libraries it links.
    set(seen "")
    set(todo ${lib})
    while(todo)
      list(POP_FRONT todo cur)
      get_property(deps GLOBAL PROPERTY LEDGERLY_${cur}_DEPS)
      foreach(d IN LISTS deps)
        if(d IN_LIST libs AND NOT d IN_LIST seen)
          list(APPEND seen ${d})
          list(APPEND todo ${d})
        endif()
      endforeach()
    endwhile()
    foreach(d IN LISTS seen)
      string(APPEND out "may ${lib} ${d}\n")
    endforeach()
  endforeach()
  foreach(qt Widgets PrintSupport)
    get_target_property(dirs Qt6::${qt} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(d IN LISTS dirs)
      if(d MATCHES "/Qt${qt}$")
        string(APPEND out "widgets-headers ${d}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt "${out}")
endfunction()

# The compile options every test program has, and the programs that lend
# them their precompiled headers.
function(_ledgerly_test_options target)
  # The test's own code drives the libraries, which keep the program's
  # optimisation: it compiles at -O1 with line tables for backtraces only.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND NOT LEDGERLY_SANITIZE)
    target_compile_options(${target} PRIVATE -O1 -g1)
  endif()
endfunction()

# The Qt and standard headers nearly every test program reads, most of its
# compile time, are compiled once into a precompiled header that every test
# program reuses: one for the programs that link Qt Widgets, one for those
# that do not (which must not see a widget). Project headers stay out, as
# they change often. GCC only; a header made with other definitions or
# options is refused loudly (-Winvalid-pch with -Werror), never silently.
option(LEDGERLY_PCH "Precompile the Qt and standard headers of the test programs" ON)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(LEDGERLY_PCH OFF)
endif()
set(_ledgerly_pch_core
    <algorithm> <cmath> <functional> <map> <memory> <optional> <string> <vector>
    <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
    <QProcess> <QRegularExpression> <QSet> <QString> <QStringList> <QTemporaryDir> <QTimer>
    <QVariant> <QTest>)
set(_ledgerly_pch_widgets ${_ledgerly_pch_core}
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QHeaderView> <QLabel>
    <QLineEdit> <QListWidget> <QMenu> <QPlainTextEdit> <QPushButton> <QRadioButton>
    <QTableWidget> <QTabWidget> <QWidget>)

# Whether a target reaches Qt Widgets through what it links.
function(_ledgerly_links_widgets target out)
  set(found OFF)
  set(seen "")
  set(todo ${target})
  while(todo AND NOT found)
    list(POP_FRONT todo cur)
    get_target_property(type ${cur} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${cur} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(public ${cur} INTERFACE_LINK_LIBRARIES)
    if(public)
      list(APPEND links ${public})
    endif()
    foreach(l IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(l MATCHES "^Qt6?::(Widgets|PrintSupport|OpenGLWidgets)$")
        set(found ON)
      elseif(TARGET ${l} AND NOT l IN_LIST seen)
        get_target_property(imported ${l} IMPORTED)
        if(NOT imported)
          list(APPEND seen ${l})
          list(APPEND todo ${l})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# After every test program is defined: each reuses the header of its kind.
function(ledgerly_test_headers)
  if(NOT LEDGERLY_PCH)
    return()
  endif()
  foreach(kind core widgets)
    add_library(testheaders_${kind} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TestHeaders.cpp)
    set_target_properties(testheaders_${kind} PROPERTIES UNITY_BUILD OFF)
    _ledgerly_test_options(testheaders_${kind})
    target_link_libraries(testheaders_${kind} PRIVATE testsupport Qt6::Test)
    target_precompile_headers(testheaders_${kind} PRIVATE ${_ledgerly_pch_${kind}})
  endforeach()
  target_link_libraries(testheaders_widgets PRIVATE Qt6::Widgets)
  get_property(tests GLOBAL PROPERTY LEDGERLY_TESTS)
  foreach(t IN LISTS tests)
    _ledgerly_links_widgets(${t} widgets)
    if(widgets)
      target_precompile_headers(${t} REUSE_FROM testheaders_widgets)
    else()
      target_precompile_headers(${t} REUSE_FROM testheaders_core)
    endif()
  endforeach()
endfunction()

# ledgerly_test(<tst_name> SOURCES ... [DEPS ...])
# A QtTest executable under CTest, headless. It links the scripted responder
# and what DEPS names, nothing more; a test that includes the installation
# fixtures (tests/support/InstallFixture.h and the fixtures built on it) also
# links them, and so waits for the shipped databases to be built.
# A test class lives in its test's own file, which includes its moc output.
# moc reads that file alone: given the include path it would parse every Qt
# and project header the test includes (about 3 s a test, against 0.05 s) to
# find a class that is in the file itself.
function(_ledgerly_test_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  foreach(src IN LISTS ARGN)
    get_filename_component(_abs ${src} ABSOLUTE)
    get_filename_component(_base ${src} NAME_WE)
    file(STRINGS ${_abs} _includes REGEX "^#include \"${_base}\\.moc\"")
    if(NOT _includes)
      continue()
    endif()
    set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    add_custom_command(OUTPUT ${_dir}/${_base}.moc
      COMMAND Qt6::moc ${_abs} -o ${_dir}/${_base}.moc
      DEPENDS ${_abs} Qt6::moc
      COMMENT "moc ${src}"
      VERBATIM)
    target_sources(${target} PRIVATE ${_dir}/${_base}.moc)
    set_source_files_properties(${_dir}/${_base}.moc PROPERTIES HEADER_FILE_ONLY ON)
    target_include_directories(${target} PRIVATE ${_dir})
  endforeach()
endfunction()

function(ledgerly_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # One file besides its moc output: nothing to batch, and a batch file would
  # turn the test class's file-local members into warnings.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  _ledgerly_include_view(${name} PRIVATE)
  _ledgerly_test_options(${name})
  _ledgerly_test_moc(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE testsupport Qt6::Test ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY LEDGERLY_TESTS ${name})
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(_abs ${src} ABSOLUTE)
    file(STRINGS ${_abs} _fixtures REGEX "#include \"tests/(support/(Install|Operators|AccountSets)Fixture|accountsets/TemplateSetFixture)\\.h\"")
    if(_fixtures)
      target_link_libraries(${name} PRIVATE testsupport_install)
    endif()
  endforeach()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 300)
endfunction()
