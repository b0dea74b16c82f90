# Fails when a source under one of FOLDERS (relative to SOURCE_DIR) includes a
# Qt Widgets or Qt Gui header. The Windows registry reader includes only
# <windows.h> and is checked too.
set(bad "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "<(QtWidgets|QtGui)/"
         OR line MATCHES "<Q(Widget|Application|GuiApplication|MainWindow|Painter|Font|Color|Pixmap|Image|Icon|KeyEvent|Dialog|MessageBox|LineEdit|AbstractScrollArea|Clipboard|Screen)>")
        list(APPEND bad "${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "widget headers in the widget-free libraries:\n${text}")
endif()
message(STATUS "widget-free libraries include no widget header")
