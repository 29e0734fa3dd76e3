# The editor's cost while nothing changes: CPU time of the assembled editor with a model open
# and its render timer running, drawing only after a change beside drawing on every tick.
if(TARGET vandrel_editor AND QUELM_BENCH)
  add_executable(vandrel_idle_bench ${CMAKE_CURRENT_LIST_DIR}/vandrel_idle_bench.cpp)
  target_link_libraries(vandrel_idle_bench PRIVATE vandrel_editor)
  target_compile_definitions(vandrel_idle_bench PRIVATE
    QUELM12_PATH="$<TARGET_FILE:QUELM12>"
    VANDREL_APP_DIR="${PROJECT_BINARY_DIR}/SDK_Tools/Vandrel/shell"
    MODEL_FILE="${PROJECT_SOURCE_DIR}/SDK_Examples/CommonMediaFiles/Model_Room.vqt")
endif()
