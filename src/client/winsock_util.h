// Winsock helpers shared by the Windows socket files.
#pragma once

#include <string>

namespace client {

// Starts Winsock once per process; safe to call often.
void StartWinsock();

// The text of a Winsock error code, worded as on other systems where there
// is such a text.
std::string SocketErrorText(int code);

// The same for the codes of a failed name lookup.
std::string LookupErrorText(int code);

}  // namespace client
