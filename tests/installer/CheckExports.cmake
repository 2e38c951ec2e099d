# Fails unless the library LIBRARY exports exactly the two JNI entry points.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${symbols}")
set(exported)
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    list(APPEND exported ${name})
endforeach()
list(SORT exported)
set(expected
    Java_com_orvel_brin_vesk_deploy_VeskDeployUtil_getSerialPortDevices
    Java_com_orvel_brin_vesk_deploy_VeskDeployUtil_installMidlet)
if(NOT exported STREQUAL expected)
    message(FATAL_ERROR "unexpected exports:\n${symbols}")
endif()
message(STATUS "exports: ${exported}")
