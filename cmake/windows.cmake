# The Windows build: the client program and the tests of its layers. The
# server, the engine and the simulator are not built for Windows.
target_compile_definitions(PkgConfig::UTF8PROC INTERFACE UTF8PROC_STATIC)
# Windows 10 and later: console virtual-terminal modes, WSAPoll.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 user32 advapi32)

add_subdirectory(src/base)
add_subdirectory(src/protocol)
add_subdirectory(src/client)
add_subdirectory(src/term)
add_subdirectory(src/tui)
add_subdirectory(src/app)
target_link_libraries(poker_app PUBLIC shell32)
target_link_libraries(poker_client PUBLIC ws2_32 crypt32)

if(POKER_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_subdirectory(tests)
endif()
