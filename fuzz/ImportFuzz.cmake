# The question file readers under libFuzzer: fuzz_import_<format> for each reader, and
# fuzz_import_detect for format recognition followed by the reader it picks. The readers and
# writers are built here once more with the fuzzer's coverage and the sanitizers.
file(GLOB KORVANE_IMPORT_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/interchange/*.cpp)
list(FILTER KORVANE_IMPORT_FUZZ_SOURCES EXCLUDE REGEX "UserSetTransfer\\.cpp$")
add_library(korvane_import_fuzzing STATIC ${KORVANE_IMPORT_FUZZ_SOURCES}
            ${CMAKE_SOURCE_DIR}/src/store/SectionNames.cpp)
set_target_properties(korvane_import_fuzzing PROPERTIES AUTOMOC OFF)
target_include_directories(korvane_import_fuzzing PUBLIC ${CMAKE_SOURCE_DIR}/src
                           ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(korvane_import_fuzzing PUBLIC QT_NO_KEYWORDS)
target_compile_options(korvane_import_fuzzing PUBLIC
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer -g)
target_link_libraries(korvane_import_fuzzing PUBLIC Qt6::Core ZLIB::ZLIB)

foreach(reader aiken gift moodlexml csv qti detect)
  add_executable(fuzz_import_${reader} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_import_${reader}.cpp)
  set_target_properties(fuzz_import_${reader} PROPERTIES
    AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(fuzz_import_${reader} PRIVATE korvane_import_fuzzing)
  target_link_options(fuzz_import_${reader} PRIVATE ${KORVANE_FUZZ_SANITIZERS})
endforeach()
