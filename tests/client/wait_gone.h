// Ends a connection and waits until its reader has let go of it, so that its
// socket is closed before the next test counts descriptors.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "client/conn.h"

namespace client_test {

inline void CloseAndWaitUntilGone(std::shared_ptr<client::Conn>& conn) {
  if (!conn) return;
  conn->Close();
  while (conn->Messages().Take()) {
  }
  std::weak_ptr<client::Conn> watch = conn;
  conn.reset();
  // The reader drops its reference right after closing the inbox.
  for (int i = 0; i < 10000 && !watch.expired(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace client_test
