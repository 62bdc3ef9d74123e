# The corpus generator is a pure function of its seed: two runs give the same
# bytes, --stdout gives the same bytes as the file of that number, and the
# bytes match a digest pinned here, so a build on another platform or
# standard library that generated different files would fail.
#   cmake -DCORPUS=<zembra-corpus> -DWORK_DIR=<dir> [-DEMULATOR=<runner>] -P check_corpus_determinism.cmake
# EMULATOR runs a cross-built generator (Wine for the Windows build).
# When the generator changes on purpose, put the new digest below.
set(PINNED_SHA256 "2380e766e177b097e56d07a3fb9566f697067ed162906665b916bd05ca9a34bb")

file(REMOVE_RECURSE "${WORK_DIR}")
foreach(run first second)
  execute_process(COMMAND ${EMULATOR} "${CORPUS}" --out "${WORK_DIR}/${run}" --count 3 --seed 42 --size 8k
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zembra-corpus failed (${rc})")
  endif()
endforeach()

file(GLOB names RELATIVE "${WORK_DIR}/first" "${WORK_DIR}/first/*")
list(SORT names)
if(NOT names STREQUAL "map-0001.txt;map-0002.txt;map-0003.txt")
  message(FATAL_ERROR "unexpected files: ${names}")
endif()
foreach(name ${names})
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                  "${WORK_DIR}/first/${name}" "${WORK_DIR}/second/${name}" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} differs between two runs with the same seed")
  endif()
endforeach()

execute_process(COMMAND ${EMULATOR} "${CORPUS}" --stdout --index 2 --seed 42 --size 8k
                OUTPUT_FILE "${WORK_DIR}/stdout.txt" RESULT_VARIABLE rc)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                "${WORK_DIR}/stdout.txt" "${WORK_DIR}/first/map-0002.txt" RESULT_VARIABLE differ)
if(NOT rc EQUAL 0 OR NOT differ EQUAL 0)
  message(FATAL_ERROR "--stdout --index 2 is not map-0002.txt")
endif()

file(SHA256 "${WORK_DIR}/first/map-0001.txt" digest)
if(NOT digest STREQUAL PINNED_SHA256)
  message(FATAL_ERROR "map-0001.txt of seed 42 has SHA-256 ${digest}, pinned ${PINNED_SHA256}")
endif()
