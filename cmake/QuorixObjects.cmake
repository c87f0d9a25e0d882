# quorix_add_objects(NAME src...)
# Sources that each program linking NAME gets as objects of its own rather than
# from an archive: code that the libraries below it call back into (the seams of
# MachineHost.h, the application, the settings file), so that the link order
# does not matter, and resource scripts, which nothing names. NAME_objects
# compiles them and carries their usage requirements; NAME hands both on, also
# through the libraries that link it.
function(quorix_add_objects name)
    add_library(${name}_objects OBJECT ${ARGN})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${name}_objects $<TARGET_OBJECTS:${name}_objects>)
endfunction()
