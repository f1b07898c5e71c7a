# SPDX-License-Identifier: MIT
# Builds the Debian package as a publisher does: scripts/package, with a publisher's key of its
# own (made once by scripts/sign-release --new-key in the package's build folder, BUILD, and never
# anywhere else), then copies the package into OUTPUT. The test key and no key are refused by
# scripts/package; this key is neither. LAUNCHER: the compiler launcher of the build that runs
# the tests, so that the package's build can reuse what that one compiled.
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
set(key_dir "${BUILD}-key")
if(NOT EXISTS "${key_dir}/update-public.b64")
    file(REMOVE_RECURSE "${key_dir}")
    execute_process(COMMAND "${SOURCE}/scripts/sign-release" --new-key "${key_dir}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "scripts/sign-release --new-key failed (${result})")
    endif()
endif()
file(STRINGS "${key_dir}/update-public.b64" key LIMIT_COUNT 1)

set(environment VECINARA_UPDATE_PUBLIC_KEY=${key} VECINARA_PACKAGE_BUILD_DIR=${BUILD})
if(LAUNCHER)
    list(APPEND environment CMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} "${SOURCE}/scripts/package"
    RESULT_VARIABLE result OUTPUT_VARIABLE printed)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/package failed (${result})")
endif()
# Its last line is the package's path.
string(STRIP "${printed}" printed)
string(REGEX REPLACE ".*\n" "" deb "${printed}")
if(NOT EXISTS "${deb}")
    message(FATAL_ERROR "scripts/package printed no package: ${printed}")
endif()
file(COPY "${deb}" DESTINATION "${OUTPUT}")
