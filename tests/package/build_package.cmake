# SPDX-License-Identifier: MIT
# Builds the Debian package afresh into OUTPUT with the build's CPack configuration CONFIG, as the
# `package` target does (the build itself is already done when the tests run).
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -B "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed (${result})")
endif()
