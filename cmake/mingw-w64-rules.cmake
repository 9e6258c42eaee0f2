# Read after CMake's Windows-GNU platform rules (see CMAKE_USER_MAKE_RULES_OVERRIDE in
# mingw-w64.cmake), which list the import libraries (.dll.a) first: find_library then picks
# libz.dll.a over libz.a even for a -static link, and the program imports zlib1.dll. Offer it only
# the static archives.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
