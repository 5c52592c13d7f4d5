# The pen rules, the pen and menu popup and the toolbar (offscreen unit tests).
find_package(Qt6 REQUIRED COMPONENTS Test)

ynk_add_test(NAME test_app_popup LABEL app
  SOURCES
    test_penrules.cpp
    test_popup.cpp
    test_popup_place.cpp
    test_toolbar.cpp
  LIBS ynk_app ynk_resources Qt6::Test)
