# The compiled-in pictures and cursors, and the desktop icons next to them.
ynk_add_test(NAME test_resources LABEL controls
  SOURCES
    test_resources.cpp
  LIBS ynk_resources ynk_platform)
target_compile_definitions(test_resources PRIVATE
  YNK_ARTGEN_PATH="$<TARGET_FILE:ynk_artgen>"
  YNK_DESKTOP_SVG="${PROJECT_SOURCE_DIR}/resources/icons/ynkora-desktop.svg"
  YNK_ICON_THEME_DIR="${YNK_ICON_THEME_DIR}")
add_dependencies(test_resources ynk_artgen)
