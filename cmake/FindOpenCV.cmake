# Finds OpenCV from Debian's per-module -dev packages, which ship neither OpenCVConfig.cmake
# nor opencv4.pc. Defines OpenCV_FOUND, OpenCV_INCLUDE_DIRS and one imported target
# opencv_<module> per requested component.
find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)

set(_opencv_missing "")
foreach(_module IN LISTS OpenCV_FIND_COMPONENTS)
  find_library(OpenCV_${_module}_LIBRARY NAMES opencv_${_module})
  if(OpenCV_${_module}_LIBRARY AND OpenCV_INCLUDE_DIR)
    set(OpenCV_${_module}_FOUND TRUE)
    if(NOT TARGET opencv_${_module})
      add_library(opencv_${_module} UNKNOWN IMPORTED)
      set_target_properties(opencv_${_module} PROPERTIES
        IMPORTED_LOCATION "${OpenCV_${_module}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${OpenCV_INCLUDE_DIR}")
    endif()
  else()
    list(APPEND _opencv_missing ${_module})
  endif()
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCV
  REQUIRED_VARS OpenCV_INCLUDE_DIR
  HANDLE_COMPONENTS
  REASON_FAILURE_MESSAGE "missing modules: ${_opencv_missing} (install libopencv-<module>-dev)")
set(OpenCV_INCLUDE_DIRS ${OpenCV_INCLUDE_DIR})
mark_as_advanced(OpenCV_INCLUDE_DIR)
