# The editor's OBJ import of two builds side by side (their tools/quelm_load_check programs).
add_executable(quelm_obj_import_compare ${CMAKE_CURRENT_LIST_DIR}/obj_import_compare.cpp)
