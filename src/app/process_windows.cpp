// Process facilities on Windows: the wide-character API, with every text
// converted to and from UTF-8 at this boundary.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/process.h"
#include "app/windows_command_line.h"

namespace app::process {

namespace {

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

}  // namespace

Conventions SystemConventions() {
  return Conventions{.hasFullscreenLauncher = true,
                     .pathListSeparator = ';',
                     .envNamesIgnoreCase = true,
                     // what CreateProcess can start ("wt.exe" is an app execution alias)
                     .executableSuffixes = {".com", ".exe"}};
}

std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
  // argv is in the ANSI code page: the wide command line keeps every character.
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
  LocalFree(static_cast<HLOCAL>(wide));
  return args;
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  LPWCH block = GetEnvironmentStringsW();
  if (block == nullptr) return env;
  for (const wchar_t* p = block; *p != L'\0';) {
    const std::wstring_view entry(p);
    // Entries such as "=C:=C:\dir" hold the working directory of each drive:
    // they are passed on, but are no variables.
    env.push_back(Utf8(entry));
    p += entry.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return env;
}

ConsoleOutput PrepareConsoleOutput() {
  const auto isConsole = [](DWORD stream) {
    HANDLE h = GetStdHandle(stream);
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
  };
  if (!isConsole(STD_OUTPUT_HANDLE) && !isConsole(STD_ERROR_HANDLE)) return {};
  const UINT previous = GetConsoleOutputCP();
  if (previous == 0 || previous == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return {};
  return ConsoleOutput{.previousCodePage = previous};
}

void RestoreConsoleOutput(const ConsoleOutput& before) {
  if (before.previousCodePage != 0) SetConsoleOutputCP(before.previousCodePage);
}

void Exit(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

std::optional<std::string> OwnExecutable() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      return Utf8(buf);
    }
    if (buf.size() >= 32768) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

bool IsExecutableFile(const std::string& path) {
  // An app execution alias (such as wt.exe) is a reparse point of zero
  // bytes: being a file is enough, the size says nothing.
  const DWORD attrs = GetFileAttributesW(Wide(path).c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SameDirectory(const std::string& a, const std::string& b) {
  const auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h =
        CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  BY_HANDLE_FILE_INFORMATION ia{};
  BY_HANDLE_FILE_INFORMATION ib{};
  return identity(a, ia) && identity(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool StartDetached(const std::string& program, std::span<const std::string> argv,
                   std::span<const std::string> env) {
  std::wstring commandLine = Wide(JoinCommandLine(argv));
  // The environment block: "NAME=value" entries, each ended by a NUL, and one more NUL.
  std::wstring block;
  for (const std::string& entry : env) {
    block += Wide(entry);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // No handles inherited and no console of ours: the launcher opens its own window.
  const BOOL ok = CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                 CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, block.data(),
                                 nullptr, &startup, &info);
  if (!ok) return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

}  // namespace app::process
