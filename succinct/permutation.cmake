# The permutation family: static_permutation_mrrr over the permutation
# component, and the builder of its bit sequences.
add_library(bitsequence_builder SHARED static_bitsequence_builder_brw32.cpp)
target_link_libraries(bitsequence_builder PUBLIC permutation_support)

add_library(permutation_mrrr SHARED static_permutation_mrrr.cpp)
target_link_libraries(permutation_mrrr PUBLIC permutation_support)
