# The build date the program reports, "yyyy-mm-dd hh:nn:ss".  A reproducible
# build gives its date in SOURCE_DATE_EPOCH (which TIMESTAMP reads); it is
# then written in UTC, so every machine building those sources writes the
# same text.  Otherwise it is the local time of the configuration.
function(kv_build_date out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP _date "%Y-%m-%d %H:%M:%S" UTC)
  else()
    string(TIMESTAMP _date "%Y-%m-%d %H:%M:%S")
  endif()
  set(${out} "${_date}" PARENT_SCOPE)
endfunction()
