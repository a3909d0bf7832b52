# Empties and makes anew the private folders of every test (see tests/CMakeLists.txt), so that each run
# starts from nothing and leaves what it writes below the build folder.
#   cmake -DROOT=<folder> -DTESTS=<name,name,...> -P private_folders.cmake
if(NOT ROOT OR NOT TESTS)
  message(FATAL_ERROR "usage: cmake -DROOT=<folder> -DTESTS=<name,...> -P private_folders.cmake")
endif()
file(REMOVE_RECURSE "${ROOT}")
string(REPLACE "," ";" tests "${TESTS}")
foreach(test ${tests})
  foreach(folder home config cache data state tmp)
    file(MAKE_DIRECTORY "${ROOT}/${test}/${folder}")
  endforeach()
  # Qt and D-Bus take a runtime folder only when nobody else may enter it.
  file(MAKE_DIRECTORY "${ROOT}/${test}/runtime")
  file(CHMOD "${ROOT}/${test}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
