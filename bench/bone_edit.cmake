# One Enter in the editor's Bones tab on a large model bound to bones, timed by a driver program
# that is built alike at the two commits compared, and the program that runs two drivers in
# alternating rounds.
if(TARGET vandrel_editor AND QUELM_BENCH)
  add_executable(vandrel_bone_edit_driver ${CMAKE_CURRENT_LIST_DIR}/bone_edit_driver.cpp)
  target_link_libraries(vandrel_bone_edit_driver PRIVATE vandrel_editor Qt6::Test)
  target_compile_definitions(vandrel_bone_edit_driver PRIVATE
    QUELM12_PATH="$<TARGET_FILE:QUELM12>"
    VANDREL_APP_DIR="${PROJECT_BINARY_DIR}/SDK_Tools/Vandrel/shell")
  add_executable(vandrel_bone_edit_compare ${CMAKE_CURRENT_LIST_DIR}/bone_edit_compare.cpp)
endif()
