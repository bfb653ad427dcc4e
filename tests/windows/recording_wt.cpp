// A stand-in for Windows Terminal's launcher in the relaunch tests: writes
// its command line's arguments and its environment, each item ended by a
// NUL and in UTF-8, to record.args and record.env beside itself (renamed into
// place once complete), adds a line to record.count, and ends.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <fstream>
#include <string>

namespace {

std::string Utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

void Put(const std::wstring& dir, const wchar_t* name, const std::string& content) {
  const std::wstring path = dir + name;
  const std::wstring part = path + L".part";
  {
    std::ofstream out(part.c_str(), std::ios::binary);
    out << content;
  }
  MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  dir.resize(dir.rfind(L'\\') + 1);

  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::string args;
  for (int i = 1; i < count; ++i) args += Utf8(argv[i]) + '\0';
  std::string env;
  LPWCH block = GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p != L'\0'; p += wcslen(p) + 1) env += Utf8(p) + '\0';

  Put(dir, L"record.env", env);
  Put(dir, L"record.args", args);
  std::ofstream((dir + L"record.count").c_str(), std::ios::app | std::ios::binary) << "started\n";
  return 0;
}
