# cmake -DIMAGE=<installation image> -DOUT=<manifest> -P PayloadManifest.cmake
# Lists every file of the image with its size and SHA-256 (what SetUp checks
# on start); the version comes from the image's ledgerly.version. The last
# line counts the file lines and holds the SHA-256 of everything above it, so
# a list cut at a line end or edited is refused. The manifest is rewritten
# only when it changes.
file(STRINGS ${IMAGE}/ledgerly.version _version LIMIT_COUNT 1)
file(GLOB_RECURSE _files RELATIVE ${IMAGE} LIST_DIRECTORIES false ${IMAGE}/*)
list(SORT _files)
set(_text "ledgerly-payload 1\nversion ${_version}\n")
set(_count 0)
foreach(f IN LISTS _files)
  get_filename_component(_name ${f} NAME)
  # Temporaries of interrupted writes and lock files are no part of it.
  if(_name MATCHES "^\\." OR _name MATCHES "\\.ldb$")
    continue()
  endif()
  file(SIZE ${IMAGE}/${f} _size)
  file(SHA256 ${IMAGE}/${f} _hash)
  string(APPEND _text "file ${_size} ${_hash} ${f}\n")
  math(EXPR _count "${_count} + 1")
endforeach()
string(SHA256 _digest "${_text}")
string(APPEND _text "end ${_count} ${_digest}\n")
file(WRITE ${OUT}.new "${_text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
