// Winsock helpers shared by the Windows socket files.
#pragma once

#include <string>

namespace client {

// Starts Winsock once per process; safe to call often.
void StartWinsock();

// The text of the code of a failed name lookup, worded as on other systems
// where there is such a text (SocketErrorText for the other codes).
std::string LookupErrorText(int code);

}  // namespace client
