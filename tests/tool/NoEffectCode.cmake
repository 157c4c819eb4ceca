# Fails when the tool carries effect code of its own beside the module it
# loads: the parameter table, the parameter name table or the parameter
# curves. Run as: cmake -DTOOL=<vibrolune-host> -P NoEffectCode.cmake
execute_process(COMMAND nm -C ${TOOL} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm could not read ${TOOL}")
endif()
string(REGEX MATCHALL "[^\n]*(parameterTable|ParameterNameTable|parameterNames\\(\\)|loadParameterNames|normalizedToPlain|plainToNormalized|ParameterInfo|PlugBase)[^\n]*" found "${symbols}")
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "vibrolune-host carries effect code:\n${lines}")
endif()
