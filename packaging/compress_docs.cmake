# Run by CPack on the staged tree before it is packed: every manual page and
# every changelog under share/ is compressed with gzip -9n (the most, and no
# name or time stamp in the header, so the package is the same from one build
# to the next), as Debian ships them.
file(GLOB_RECURSE staged_docs LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/*/changelog*")
foreach(doc IN LISTS staged_docs)
  if(doc MATCHES "\\.gz$" OR IS_SYMLINK "${doc}")
    continue()
  endif()
  execute_process(COMMAND gzip -9nf "${doc}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${doc} failed")
  endif()
endforeach()
