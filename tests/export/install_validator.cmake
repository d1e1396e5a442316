# Installs the Khronos glTF validator (npm package gltf-validator) into the build tree once; the
# export tests run it with node. Called as: cmake -DNPM=... -DPREFIX=... -P install_validator.cmake
if(EXISTS "${PREFIX}/node_modules/gltf-validator/package.json")
  return()
endif()
if(NOT NPM)
  message(FATAL_ERROR "npm not found: run scripts/install-deps.sh")
endif()
file(MAKE_DIRECTORY "${PREFIX}")
execute_process(
  COMMAND "${NPM}" install --no-audit --no-fund --prefix "${PREFIX}" gltf-validator@2.0.0-dev.3.10
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm could not install gltf-validator into ${PREFIX}")
endif()
